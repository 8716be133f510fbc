/*
 * Turns the triggers the vehicle enters into level progress. start() stops the engine and launches
 * Delay(), while each entered trigger gets its own run of Attached(), which chooses its sequence
 * by the object's tag. The bay and the delivery point both begin with hold() and play scenery over
 * timed waits. After the bay the map marker gets a new target and release() hands the truck back,
 * except in level 3, which goes on with a second car. Scenery is found by child and list index, so
 * reordering children or lists in the scene changes what is shown.
 */
#include "level_play/Truck_Collision.h"

#include "platform/core/Engine.h"
#include <utility>

#include "game_flow/MenuUI__Managar.h"
#include "level_play/CutScene_MovieManager.h"
#include "level_play/GamePlayManager.h"
#include "level_play/Truck_Loader.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {

namespace {

// Returns the first live collider of the given shape, since an object may carry several. It throws
// when there is none, so callers need no null check.
Collider& colliderOf(SceneObject& o, Collider::Shape shape) {
    for (auto& c : o.components())
        if (auto* col = dynamic_cast<Collider*>(c.get());
            col && !col->destroyed() && col->shape == shape)
            return *col;
    throw MissingReference("\"" + o.path() + "\" lacks a needed collider");
}

// Needs Truck_Loader::Instance, which that component's start() sets.
void cameraPreset(float distance, float height, float pitch) {
    DrivingCamera& cam = *Truck_Loader::Instance->Camera_Distance;
    cam.setDistance(distance);
    cam.setHeight(height);
    cam.setPitch(pitch);
}

// The bay and the delivery point send the truck out of sight while their scenery plays.
constexpr Vec3 kOutOfSight{150, 150, 150};

} // namespace

void Truck_Collision::start() {
    Instance = this;
    TruckPlayer->require<VehicleController>().StopEngine();
    startRoutine(Delay());
}

// The sequences last for seconds, so each entry runs as a routine. It gets the object, because the
// tag, children and colliders are all looked up there.
void Truck_Collision::onTriggerEnter(Collider& Attach) {
    startRoutine(Attached(&Attach.object()));
}

// A kinematic body is not moved by forces, so the truck stays where a sequence puts it. The zone's
// box collider goes off too, and release() does not turn it back on.
void Truck_Collision::hold(SceneObject& attach) {
    TruckPlayer->require<Rigidbody>().setKinematic(true);
    GamePlayManager::Instance->controls_Buttons->setActive(false);
    colliderOf(attach, Collider::Shape::Box).setEnabled(false);
}

// Gives back the body and the controls and sets the camera for driving. It does not switch the
// view on, so callers run drivingView(true) first.
void Truck_Collision::release() {
    TruckPlayer->require<Rigidbody>().setKinematic(false);
    GamePlayManager::Instance->controls_Buttons->setActive(true);
    cameraPreset(11.5f, 3.27f, 23.6f);
}

void Truck_Collision::drivingView(bool on) {
    Truck_Loader::Instance->Cam->require<Camera>().setEnabled(on);
}

// Levels 2 and 4 show their starting trailer; levels 2 to 4 set the driving camera a second in.
// The truck is held 1 s after the start (2 s in levels 2 to 4) until its engine starts.
Routine Truck_Collision::Delay() {
    const int level = MenuUI__Managar::level_No;
    if (level == 2) All_Trailers.at(0)->setActive(true);
    if (level == 4) All_Trailers.at(1)->setActive(true);
    co_await WaitSeconds{1};
    if (level == 2 || level == 4) {
        cameraPreset(10.76f, 3.27f, 23.6f);
        co_await WaitSeconds{1};
    } else if (level == 3) {
        cameraPreset(3.26f, 1.66f, 21);
        co_await WaitSeconds{1};
    }
    Instance->TruckPlayer->require<Rigidbody>().setKinematic(true);
}

Routine Truck_Collision::Attached(Ref<SceneObject> attachRef) {
    SceneObject& Attach = *attachRef;
    const int level = MenuUI__Managar::level_No;
    GamePlayManager& gm = *GamePlayManager::Instance;
    Truck_Loader& reg = *Truck_Loader::Instance;

    // A prop trades its box collider for its mesh one and its body becomes dynamic, so physics
    // moves it from here on. Neither tag test below matches it, and the routine ends.
    if (Attach.compareTag("Objects_")) {
        Crashedsound->play();
        colliderOf(Attach, Collider::Shape::Box).setEnabled(false);
        colliderOf(Attach, Collider::Shape::Mesh).setEnabled(true);
        Attach.require<Rigidbody>().setKinematic(false);
    }

    if (Attach.compareTag("Parking1")) {
        // Level 3 changes vehicles here: after 12 s the driver stands on foot at Driverlvl_3Pos
        // and the second car replaces the first. release() is not called, so this body stays
        // kinematic.
        if (level == 3) {
            // The car is loaded onto the car transporter.
            hold(Attach);
            Attach.requireChild(0).setActive(false);
            drivingView(false);
            TruckPlayer->setPosition(Attach.position() + kOutOfSight);
            Attach.requireChild(1).setActive(true);
            SceneObject& shot = CutScene_MovieManager::Instance->object().requireChild(0);
            shot.require<Animator>().play("Car_Transport_Ani1_UP");
            shot.requireChild(0).setActive(true);
            co_await WaitSeconds{12};

            shot.requireChild(0).setActive(false);
            reg.DriverCanvas_Parrent->requireChild(0).setActive(true);
            reg.Main_DriveCanvas->setActive(false);
            reg.Camera_Controller->setActive(true);
            reg.Driver_Men->setActive(true);
            reg.Driver_Men->setPosition(gm.Driverlvl_3Pos->position());
            reg.Driver_Men->setRotation(gm.Driverlvl_3Pos->rotation());
            SceneObject& car2 = *reg.Cars.at(1);
            car2.setActive(true);
            car2.require<VehicleController>().StopEngine();
            reg.Cars.at(0)->setActive(false);
            reg.Driver_Men->setParent(&car2);
            Attach.requireChild(3).setActive(true);
            reg.Map_Cube->setParent(&car2);
            // At local zero the marker sits on the car and follows it as its child.
            reg.Map_Cube->setLocalPosition(Vec3::zero());
            reg.DriverCanvas_Parrent->require<EventSystem>().setEnabled(true);
            co_return;
        }
        reg.Camera_Distance->setAutoFocus(false);
        hold(Attach);
        Attach.requireChild(0).setActive(false);
        Attach.requireChild(1).setActive(false);
        Attach.requireChild(2).setActive(true);
        drivingView(false);
        // Child 3 holds the pose from which the truck drives on; the driving view is off during
        // the jump.
        TruckPlayer->setPosition(Attach.requireChild(3).position());
        TruckPlayer->setRotation(Attach.requireChild(3).rotation());
        co_await WaitSeconds{12};

        Attach.requireChild(2).setActive(false);
        drivingView(true);
        // Cargo group child to show, and the loaded cargo the map marker moves to.
        struct Cargo {
            int level;
            size_t child;
            size_t target;
        };
        static constexpr Cargo kCargo[] = {{5, 0, 5},  {6, 1, 7},  {7, 2, 9},
                                           {8, 5, 11}, {9, 3, 13}, {10, 5, 15}};
        // In level 6 the row {6, 1, 7} shows child 1 of All_Trailers[2], then activates
        // Pick_Traielrs[7] and moves the marker there. Levels 1, 2 and 4 match no row and go on to
        // the delivery table.
        for (const Cargo& c : kCargo) {
            if (c.level != level) continue;
            SceneObject& group = *All_Trailers.at(2);
            group.setActive(true);
            group.requireChild(c.child).setActive(true);
            // Levels 8 and 10 both show child 5, but only level 8 hides child 6.
            if (level == 8) group.requireChild(6).setActive(false);
            gm.Dark_Screen->setActive(true);
            co_await WaitSeconds{2};

            gm.Dark_Screen->setActive(false);
            SceneObject& cargo = *Pick_Traielrs.at(c.target);
            cargo.setActive(true);
            reg.Map_Cube->setParent(&cargo);
            reg.Map_Cube->setLocalPosition(Vec3::zero());
            release();
            co_return;
        }
        // Without cargo the marker moves on to the level's delivery point, so the second leg
        // is not steered back to the bay.
        static constexpr std::pair<int, size_t> kDelivery[] = {{1, 16}, {2, 17}, {4, 18}};
        // Level 2, for example, moves the marker to Pick_Traielrs[17].
        for (auto [l, target] : kDelivery) {
            if (l != level) continue;
            release();
            reg.Map_Cube->setParent(Pick_Traielrs.at(target).get());
            reg.Map_Cube->setLocalPosition(Vec3::zero());
        }
        co_return;
    }

    // The delivery point.
    if (!Attach.compareTag("Trailer_Attach")) co_return;
    // No path below calls release(), so the controls are still hidden when the level is reported
    // complete.
    hold(Attach);
    Attach.requireChild(0).setActive(false);
    drivingView(false);
    // Levels 1 and 3 show children of the delivery point and move the truck away; levels 2 and 4
    // to 10 use the shared Finish_Scene and leave the truck where it was held.
    switch (level) {
    case 1:
        TruckPlayer->setPosition(Attach.position() + kOutOfSight);
        Attach.requireChild(2).setActive(true);
        Effects_Finish->setActive(true);
        co_await WaitSeconds{12};
        Effects_Finish->setActive(false);
        Attach.requireChild(2).setActive(false);
        break;
    case 3:
        TruckPlayer->setPosition(Attach.position() + kOutOfSight);
        Attach.requireChild(1).setActive(true);
        Attach.requireChild(2).setActive(true);
        Effects_Finish->setActive(true);
        co_await WaitSeconds{8};
        Effects_Finish->setActive(false);
        Attach.requireChild(1).setActive(false);
        Attach.requireChild(2).setActive(false);
        break;
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        Finish_Scene->setActive(true);
        Effects_Finish->setActive(true);
        co_await WaitSeconds{12};
        Finish_Scene->setActive(false);
        Effects_Finish->setActive(false);
        break;
    default:
        co_return; // no finish for other levels: the truck stays held
    }
    // Reached only after a finish has played, as the default case has already returned.
    drivingView(true);
    gm.LevelComplete_______();
}

} // namespace lh
