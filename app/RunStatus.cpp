/*
 * Gathers a snapshot of the running game into one line of JSON and writes it to a file at
 * intervals. step() is called after frames and decides by the unscaled clock whether a write is
 * due; text() then queries the engine and the level's singletons afresh. Objects that are absent
 * simply leave their keys out, so a reader must treat these as optional, while time, scene and
 * buttons are present in each write.
 */
#include "app/RunStatus.h"

#include "app/AtomicFile.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "character/ThirdPersonController.h"
#include "character/Weapon.h"
#include "level_play/DrivingRoute.h"
#include "level_play/Truck_Collision.h"
#include "level_play/Truck_Loader.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {

namespace {

using nlohmann::json;

constexpr double kInterval = 0.1; // seconds of real time between writes

json vec(Vec3 v) {
    return json::array({v.x, v.y, v.z});
}

// Degrees clockwise from +z, seen from above.
float heading(const SceneObject& o) {
    Vec3 f = o.forward();
    // With x as the first argument, a forward vector along +z gives 0, +x gives 90 and -x gives
    // -90.
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

json pose(const SceneObject& o) {
    return {{"position", vec(o.position())},
            {"heading", heading(o)},
            {"active", o.activeInHierarchy()}};
}

} // namespace

std::string RunStatus::text(Engine& e) const {
    json j = {{"time", e.time.unscaledTime},
              {"timeScale", e.time.timeScale},
              {"scene", e.activeSceneName()}};
    if (Truck_Loader* reg = Truck_Loader::Instance.get()) {
        j["onFoot"] = reg->Driver;
        if (SceneObject* d = reg->Driver_Men.get()) j["driver"] = pose(*d);
        if (SceneObject* m = reg->Map_Cube.get()) j["target"] = vec(m->position());
    }
    if (Truck_Collision* tc = Truck_Collision::Instance.get())
        if (SceneObject* t = tc->TruckPlayer.get()) {
            j["truck"] = pose(*t);
            if (VehicleController* vc = t->getComponent<VehicleController>()) {
                j["truck"]["speed"] = vc->speed;
                j["truck"]["engineRunning"] = vc->engineRunning;
            }
        }
    if (ThirdPersonController* pl = e.findObjectOfType<ThirdPersonController>()) {
        json c = pose(pl->object());
        c["weaponID"] = pl->WeaponID;
        c["aiming"] = pl->IsAiming;
        c["reloading"] = pl->IsReloading;
        c["attacking"] = pl->IsAttacking;
        if (const Weapon* w = pl->WeaponInUse.get()) {
            c["weapon"] = w->WeaponName;
            c["rounds"] = w->BulletsAmounts;
            c["reserve"] = w->TotalBullets;
        }
        j["character"] = std::move(c);
    }
    // Only the first route found is reported.
    for (DrivingRoute* r : e.findObjectsOfType<DrivingRoute>()) {
        json points = json::array();
        for (Vec3 p : r->points)
            points.push_back(vec(p));
        j["route"] = std::move(points);
        break;
    }
    json buttons = json::array();
    for (Button* b : e.findObjectsOfType<Button>())
        if (b->interactable) buttons.push_back(b->object().path());
    j["buttons"] = std::move(buttons);
    // Invalid UTF-8 in a name is replaced, where the default handler would throw.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool RunStatus::step(Engine& e) {
    double now = e.time.unscaledTime;
    // A negative last_ means nothing was written yet, so the first call writes at once.
    if (last_ >= 0 && now - last_ < kInterval) return true;
    // Set before the write, so a failing file is tried again after the interval and not on each
    // frame.
    last_ = now;
    std::string error;
    return writeFileAtomically(path_, text(e) + "\n", 0644, error);
}

} // namespace lh
