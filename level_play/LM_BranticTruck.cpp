/*
 * Prepares the level named by the static level_No. start() shows the truck, or in level 3 the
 * first car without an exit button. selectLevel(), queued by awake(), shows the one matching level
 * object and places truck and driver. Both reach the vehicles through Truck_Loader::Instance,
 * which must be set by then.
 */
#include "level_play/LM_BranticTruck.h"
#include "platform/core/Engine.h"

#include "game_flow/MenuUI__Managar.h"
#include "level_play/Truck_Loader.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace lh {

void LM_BranticTruck::awake() {
    Environment->setActive(true);
    // Runs on the first frame after the scene's creation hooks, not inside them.
    invoke("selectLevel", 0);
}

void LM_BranticTruck::start() {
    Instance = this;
    Truck_Loader& reg = *Truck_Loader::Instance;
    if (MenuUI__Managar::level_No != 3) reg.BranticTruck1->setActive(true);
    if (MenuUI__Managar::level_No == 3) {
        reg.Cars.at(0)->setActive(true);
        reg.ExitButton->setActive(false);
    }
}

void LM_BranticTruck::selectLevel() {
    if (MenuUI__Managar::Mode_No != 1) return;
    // Level 1 maps to index 0; level 0 wraps round to the largest size_t.
    size_t i = size_t(MenuUI__Managar::level_No) - 1; // any level a script sets: .at() refuses it
    for (auto& l : levels)
        l->setActive(false);
    levels.at(i)->setActive(true);
    Truck_Loader& reg = *Truck_Loader::Instance;
    // An empty list keeps the pose from the scene; a filled one needs an entry for the level
    // played.
    if (!Truck_Position.empty()) {
        reg.BranticTruck1->setPosition(Truck_Position.at(i)->position());
        reg.BranticTruck1->setRotation(Truck_Position.at(i)->rotation());
    }
    if (!Driver_Position.empty()) {
        reg.Driver_Men->setPosition(Driver_Position.at(i)->position());
        reg.Driver_Men->setRotation(Driver_Position.at(i)->rotation());
    }
}

} // namespace lh
