/*
 * Loads DesiredLevelName when the entering object is tagged Player; other objects change nothing.
 */
#include "props/SimpleLevelTransition.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace lh {

void SimpleLevelTransition::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("Player")) engine().loadScene(DesiredLevelName);
}

} // namespace lh
