/*
 * Turns trigger contacts into the enter button's visibility, each through a short routine that
 * checks the zone's tag.
 */
#include "level_play/Driver_Script.h"
#include "platform/core/Engine.h"

#include "level_play/Truck_Loader.h"
#include "platform/physics/Collider.h"

namespace lh {

void Driver_Script::onTriggerEnter(Collider& other) {
    startRoutine(ZoneEntered(&other.object()));
}
void Driver_Script::onTriggerExit(Collider& other) {
    startRoutine(ZoneLeft(&other.object()));
}

Routine Driver_Script::ZoneEntered(Ref<SceneObject> zone) {
    co_await WaitSeconds{0};
    // The zone may be gone after the wait, so the Ref is tested before its tag is read.
    if (zone && zone->compareTag("Enter")) Truck_Loader::Instance->Enter_Button->setActive(true);
}

Routine Driver_Script::ZoneLeft(Ref<SceneObject> zone) {
    co_await WaitSeconds{0};
    if (zone && zone->compareTag("Enter")) Truck_Loader::Instance->Enter_Button->setActive(false);
}

} // namespace lh
