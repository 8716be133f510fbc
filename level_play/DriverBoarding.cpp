// The driver's boarding and leaving sequences, run by the gameplay manager.

#include <algorithm>

#include "game_flow/MenuUI__Managar.h"
#include "level_play/GamePlayManager.h"
#include "level_play/Truck_Collision.h"
#include "level_play/Truck_Loader.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/vehicle_package/MinimapIcon.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {

namespace {
// Pick_Traielrs index of each level's first target.
constexpr size_t kFirstTarget[10] = {0, 1, 2, 3, 4, 6, 8, 10, 12, 14};

} // namespace

// Boards the driver in two steps around a 2 s wait. The on-foot controls go off before the cover
// comes up; the driver and vehicle change after it. The second step has no wait of its own, so
// lifting the cover and making the changes happen together.
Routine GamePlayManager::Enter_Function() {
    Truck_Loader& reg = *Truck_Loader::Instance;
    Truck_Collision& truck = *Truck_Collision::Instance;
    reg.Enter_Button->setActive(false);
    // False means the driver is in a vehicle. Pause_Button and Resumec_Button read this flag to
    // choose between switching canvases and holding the truck's body.
    reg.Driver = false;
    truck.EnterTrigger->setActive(false);
    reg.DriverCanvas_Parrent->requireChild(0).setActive(false);
    reg.DriverCanvas_Parrent->require<EventSystem>().setEnabled(false);
    reg.Main_DriveCanvas->setActive(true);
    Dark_Screen->setActive(true);
    co_await WaitSeconds{2};

    Dark_Screen->setActive(false);
    reg.Driver_Men->setActive(false);
    truck.TruckPlayer->require<MinimapIcon>().setEnabled(true);
    int level = MenuUI__Managar::level_No;
    if (level != 3) {
        truck.TruckPlayer->require<VehicleController>().setEnabled(true);
        reg.Driver_Men->setParent(reg.BranticTruck1.get());
        if (level >= 1 && level <= 10) { // other levels have no first target
            // Level 6 reads kFirstTarget[5], which is 6, so Map_Cube goes to Pick_Traielrs[6]. The
            // zero local position puts it right on the target.
            reg.Map_Cube->setParent(truck.Pick_Traielrs.at(kFirstTarget[level - 1]).get());
            reg.Map_Cube->setLocalPosition(Vec3::zero());
        }
    } else if (Load_CarNuumber1) {
        // Applies only until the first car is started. After that Engine_StartButton moves the
        // driver and Map_Cube for the second car.
        reg.Driver_Men->setParent(reg.Cars.at(0).get());
        reg.Map_Cube->setParent(truck.Pick_Traielrs.at(2).get());
        reg.Map_Cube->setLocalPosition(Vec3::zero());
    }
    StartButton->setActive(true);
    TruckDriver->setActive(true);
    // Arrows needs at least ten entries, because at() throws on a shorter list.
    for (size_t i = 0; i < 10; ++i)
        Arrows.at(i)->setActive(true);
}

// Undoes boarding in the same two-step form: the engine stops before the cover comes up, and the
// driver reappears at Driver_Pos after the wait.
Routine GamePlayManager::Exit_Function() {
    Truck_Loader& reg = *Truck_Loader::Instance;
    Truck_Collision& truck = *Truck_Collision::Instance;
    reg.DriverCanvas_Parrent->require<EventSystem>().setEnabled(true);
    reg.Driver = true;
    StartButton->setActive(false);
    truck.TruckPlayer->require<VehicleController>().StopEngine();
    Dark_Screen->setActive(true);
    co_await WaitSeconds{2};

    Dark_Screen->setActive(false);
    truck.EnterTrigger->setActive(true);
    // A kinematic body is not moved by forces, so the truck stays parked until Engine_StartButton
    // clears the flag.
    truck.TruckPlayer->require<Rigidbody>().setKinematic(true);
    reg.DriverCanvas_Parrent->requireChild(0).setActive(true);
    reg.Main_DriveCanvas->setActive(false);
    reg.Camera_Controller->setActive(true);
    reg.Cam->require<Camera>().setEnabled(false);
    reg.Driver_Men->setActive(true);
    reg.Driver_Men->setPosition(reg.Driver_Pos->position());
    reg.Driver_Men->setRotation(reg.Driver_Pos->rotation());
    reg.Map_Cube->setParent(reg.BranticTruck1.get());
    reg.Map_Cube->setLocalPosition(Vec3::zero());
    reg.BranticTruck1->require<MinimapIcon>().setEnabled(false);
    TruckDriver->setActive(false);
    for (size_t i : {0, 1, 2, 3, 5, 6, 7, 8, 9})
        Arrows.at(i)->setActive(false); // [4] stays shown
}

} // namespace lh
