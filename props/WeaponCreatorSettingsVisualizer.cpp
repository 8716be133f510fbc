/*
 * Passes itself, the component, to the engine's destroy as it awakes.
 */
#include "props/WeaponCreatorSettingsVisualizer.h"

#include "platform/core/Engine.h"

namespace lh {

void WeaponCreatorSettingsVisualizer::awake() {
    engine().destroy(*this);
}

} // namespace lh
