/*
 * Plays the level intro as one coroutine. The camera rig and the on-foot canvas go off, child 0 is
 * the first shot, child 1 follows, and the instruction panel opens once both are switched back on.
 * A dark cover precedes each change. In level 3 only the object inside child 0 is hidden and this
 * object stays active.
 */
#include "level_play/CutScene_MovieManager.h"
#include "platform/core/Engine.h"

#include "game_flow/MenuUI__Managar.h"
#include "level_play/GamePlayManager.h"
#include "level_play/Truck_Loader.h"
#include "platform/core/SceneObject.h"

namespace lh {

void CutScene_MovieManager::start() {
    Instance = this;
    startRoutine(Movies_Scene());
}

Routine CutScene_MovieManager::Movies_Scene() {
    // GamePlayManager sets its Instance in its own start(), which may run after this one; a frame
    // later it can be read.
    co_await NextFrame{};
    Truck_Loader& reg = *Truck_Loader::Instance;
    GamePlayManager& gm = *GamePlayManager::Instance;
    SceneObject& self = object();
    SceneObject& onFootCanvas = reg.DriverCanvas_Parrent->requireChild(0);
    // Level 3's first shot carries the car-transport animator: it stays for the loading.
    const bool carLevel = MenuUI__Managar::level_No == 3;

    reg.Camera_Controller->setActive(false);
    onFootCanvas.setActive(false);
    if (carLevel) {
        reg.Map_Cube->setParent(reg.Cars.at(0).get());
        reg.Map_Cube->setLocalPosition(Vec3::zero());
    }
    // The waits add up: cover at 6 s, second shot at 8 s, cover at 13 s, play at 15 s.
    co_await WaitSeconds{6};
    gm.DarkScreen2->setActive(true);
    co_await WaitSeconds{2};
    gm.DarkScreen2->setActive(false);
    (carLevel ? self.requireChild(0).requireChild(0) : self.requireChild(0)).setActive(false);
    self.requireChild(1).setActive(true);
    co_await WaitSeconds{5};
    gm.DarkScreen2->setActive(true);
    co_await WaitSeconds{2};
    gm.DarkScreen2->setActive(false);
    self.requireChild(1).setActive(false);
    reg.Camera_Controller->setActive(true);
    onFootCanvas.setActive(true);
    // Deactivating ends this routine at its next wait; the rest of this step still runs.
    if (!carLevel) self.setActive(false);
    gm.InstructionPanel->setActive(true);
}

} // namespace lh
