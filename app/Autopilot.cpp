#include "app/Autopilot.h"

#include <cmath>
#include <string_view>
#include <variant>

#include "character/ThirdPersonController.h"
#include "game_flow/MenuUI__Managar.h"
#include "level_play/CutScene_MovieManager.h"
#include "level_play/DrivingRoute.h"
#include "level_play/GamePlayManager.h"
#include "level_play/Truck_Collision.h"
#include "level_play/Truck_Loader.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {

namespace {

bool shown(const Ref<SceneObject>& o) {
    return o && o->activeInHierarchy();
}

bool armed(const SceneObject& o) {
    for (auto& c : o.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->isActiveAndEnabled())
            return true;
    return false;
}

// The first active object with the tag and an enabled collider, in scene order; walked in
// place, as the autopilot runs every frame and must not allocate.
SceneObject* armedWithTag(SceneObject& o, std::string_view tag) {
    if (o.destroyed() || !o.activeInHierarchy()) return nullptr;
    if (o.tag == tag && armed(o)) return &o;
    for (SceneObject* c : o.children())
        if (SceneObject* f = armedWithTag(*c, tag)) return f;
    return nullptr;
}

// The next trigger to drive into: a loading bay still armed, else a delivery point still armed.
SceneObject* nextTarget(Engine& e) {
    for (const char* tag : {"Parking1", "Trailer_Attach"})
        for (SceneObject* r : e.roots())
            if (SceneObject* o = armedWithTag(*r, tag)) return o;
    return nullptr;
}

// The shown button whose click calls `op` with `arg`, found as a player finds it: on the screen.
Button* buttonCalling(Engine& e, std::string_view op, std::string_view arg) {
    for (Button* b : e.findObjectsOfType<Button>())
        for (const Binding& bind : b->onClick) {
            const auto* s = std::get_if<std::string>(&bind.arg);
            if (bind.op && bind.op->name == op && (arg.empty() || (s && *s == arg))) return b;
        }
    return nullptr;
}

} // namespace

Autopilot::Result Autopilot::fail(std::string why) {
    failure_ = std::move(why);
    return Result::Failed;
}

// Walks the driver by the named inputs, as a player steers him, along a route round the vehicle.
void Autopilot::walkTo(SceneObject& driver, SceneObject& zone, SceneObject& vehicle, Input& input) {
    auto* character = driver.getComponent<ThirdPersonController>();
    if (!character) return; // a driver that cannot walk
    if (zone_.get() != &zone) {
        route_.plan(driver.position(), zone.position(), Footprint::of(vehicle), walkMargin);
        zone_ = &zone;
    }
    // The camera the character reads its input against.
    const Camera* camera = character->MyCamera.get();
    if (!camera) camera = Camera::current();
    if (!camera) return;
    MoveAxes axes =
        cameraRelativeAxes(route_.steer(driver.position(), walkReach), camera->object().rotation());
    input.setValue("Horizontal", axes.horizontal);
    input.setValue("Vertical", axes.vertical);
}

int Autopilot::level() const {
    return onMenu_ ? level_ : MenuUI__Managar::level_No;
}

// One click per pause, on the first panel's button that leads on towards the level.
Autopilot::Result Autopilot::menuStep(Engine& e) {
    if (e.time.unscaledTime + 1e-9 < nextClick_) return Result::Playing;
    std::string levelArg = "Lvl" + std::to_string(level_);
    Button* next = nullptr;
    if (Button* b = buttonCalling(e, "Levels_Selection", levelArg)) {
        if (!b->interactable) return fail("level " + std::to_string(level_) + " is locked");
        next = b;
    } else if (Button* mode = buttonCalling(e, "Modeselection", "ModeOne")) {
        next = mode;
    } else if (Button* truck = buttonCalling(e, "Truck_1Button", ""); truck && !truckPicked_) {
        next = truck;
        truckPicked_ = true;
    } else if (Button* done = buttonCalling(e, "Brantic_truckSelection", "select")) {
        next = done;
    } else if (Button* play = buttonCalling(e, "Functions_Buttons", "play_button")) {
        next = play;
    }
    if (next) {
        e.queueClick(next->object());
        nextClick_ = e.time.unscaledTime + menuPause;
    }
    return Result::Playing; // the loading screen, or a panel still opening
}

Autopilot::Result Autopilot::step(Engine& e, Input& input) {
    onMenu_ = bool(MenuUI__Managar::Instance);
    if (onMenu_) {
        introSeen_ = false;
        return menuStep(e);
    }
    GamePlayManager* gm = GamePlayManager::Instance.get();
    Truck_Loader* reg = Truck_Loader::Instance.get();
    Truck_Collision* truck = Truck_Collision::Instance.get();
    input.setValue("Vertical", 0);
    input.setValue("Horizontal", 0);
    if (!gm || !reg || !truck) return Result::Playing;
    if (shown(gm->Complete_UI)) return Result::Completed;
    if (shown(gm->Fail_UI)) return fail("the run failed");
    SceneObject* vehicle = truck->TruckPlayer.get();
    if (!vehicle || !vehicle->activeInHierarchy()) return Result::Playing;

    // On foot while the driver is shown: after level 3's loading the registry still reads aboard.
    if (shown(reg->Driver_Men)) {
        // The intro hides the on-foot camera from its second frame on: no walking before it ends.
        if (!shown(reg->Camera_Controller)) {
            introSeen_ = true;
            return Result::Playing;
        }
        if (!introSeen_ && CutScene_MovieManager::Instance) return Result::Playing;
        if (shown(reg->Enter_Button)) {
            e.queueClick(*reg->Enter_Button);
            zone_ = {};
        } else if (SceneObject* zone = truck->EnterTrigger.get();
                   zone && zone->activeInHierarchy()) {
            walkTo(*reg->Driver_Men, *zone, *vehicle, input);
        }
        return Result::Playing;
    }
    if (shown(gm->StartButton)) {
        e.queueClick(*gm->StartButton);
        return Result::Playing;
    }
    auto* body = vehicle->getComponent<Rigidbody>();
    auto* controller = vehicle->getComponent<VehicleController>();
    if (!body || body->isKinematic || !controller || !controller->engineRunning)
        return Result::Playing; // held: parked, loading or behind a cover
    if (followed_.get() != vehicle) {
        followed_ = vehicle;
        follower_.reset();
        road_ = {};
        for (DrivingRoute* r : e.findObjectsOfType<DrivingRoute>())
            if (r->isActiveAndEnabled()) road_ = r;
    }
    if (DrivingRoute* road = road_.get(); road && road->isActiveAndEnabled()) {
        DriveInputs in = follower_.drive(road->points, *vehicle, *controller);
        input.setValue("Horizontal", in.horizontal);
        input.setValue("Vertical", in.vertical);
        return Result::Playing;
    }
    SceneObject* target = nextTarget(e);
    if (!target) return Result::Playing;

    Vec3 local = vehicle->inverseTransformPoint(target->position());
    float off = std::atan2(local.x, local.z) * kRad2Deg;
    input.setValue("Horizontal", clamp(off / fullSteerAngle, -1, 1));
    float speed = controller->speed;
    input.setValue("Vertical", speed < cruiseSpeed ? 1.0f : 0.0f);
    return Result::Playing;
}

} // namespace lh
