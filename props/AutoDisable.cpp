/*
 * Deactivates its object by a delayed call to Disable, by name.
 */
#include "props/AutoDisable.h"

#include "platform/core/SceneObject.h"

namespace lh {

void AutoDisable::start() {
    invoke("Disable", SecondsToDisable);
}

void AutoDisable::Disable() {
    object().setActive(false);
}

} // namespace lh
