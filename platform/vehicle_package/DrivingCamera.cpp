/*
 * Places a chase view once a frame in two steps: pick the object to follow, then derive a position
 * and a rotation from its pose. The setters only store a value and record the call; lateUpdate
 * reads the stored fields afresh, so a change takes effect at its next run. With nothing to
 * follow, the camera's object stays where it is.
 */
#include "platform/vehicle_package/DrivingCamera.h"
#include "platform/core/Log.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/vehicle_package/PackageCalls.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {

namespace {} // namespace

void DrivingCamera::setDistance(float m) {
    distance = m;
    recordPackageCall("camera.distance", numberText(m));
}

void DrivingCamera::setHeight(float m) {
    height = m;
    recordPackageCall("camera.height", numberText(m));
}

void DrivingCamera::setPitch(float degrees) {
    pitch = degrees;
    recordPackageCall("camera.pitch", numberText(degrees));
}

void DrivingCamera::setAutoFocus(bool on) {
    autoFocus = on;
    recordPackageCall("camera.autoFocus", on ? "true" : "false");
}

// Without a target it follows the first active vehicle controller, looked up again only when
// that one goes (a level can swap one vehicle for another).
SceneObject* DrivingCamera::followed() {
    // A set target wins even while it is inactive; only the looked-up vehicle is tested for that.
    if (SceneObject* t = target.get()) return t;
    SceneObject* v = vehicle_.get();
    if (!v || !v->activeInHierarchy()) {
        auto* c = engine().findObjectOfType<VehicleController>();
        vehicle_ = c ? &c->object() : nullptr;
        v = vehicle_.get();
    }
    return v;
}

void DrivingCamera::lateUpdate() {
    SceneObject* t = followed();
    if (!t) return;
    // The heading is flattened, so a vehicle on a slope does not swing the camera up or down.
    Vec3 heading = projectOnPlane(t->forward(), Vec3::up()).normalized();
    if (heading == Vec3::zero()) heading = Vec3::forward(); // pointing straight up or down
    Vec3 focus = t->position();
    Vec3 want = focus - heading * distance + Vec3::up() * height;
    SceneObject& o = object();
    float dt = engine().time.deltaTime();
    // The exponential makes the easing independent of frame rate: at followSpeed 5 and dt 0.02 it
    // covers 1 - exp(-0.1), about 9.5% of the gap.
    Vec3 pos = !placed_ || followSpeed <= 0
                   ? want
                   : lerp(o.position(), want, 1 - std::exp(-followSpeed * dt));
    placed_ = true;
    o.setPosition(pos);
    // Aims from the eased position, not the wanted one; when the two points nearly coincide there
    // is no direction to look along.
    if (autoFocus && (focus - pos).sqrMagnitude() > 1e-6f)
        o.setRotation(Quat::lookRotation(focus - pos));
    else
        o.setRotation(Quat::lookRotation(heading) * Quat::euler(pitch, 0, 0));
}

void DrivingCamera::reflect(TypeBuilder<DrivingCamera>& b) {
    b.field<&DrivingCamera::target>()
        .field<&DrivingCamera::distance>()
        .field<&DrivingCamera::height>()
        .field<&DrivingCamera::pitch>()
        .field<&DrivingCamera::autoFocus>()
        .field<&DrivingCamera::followSpeed>();
    b.op<&DrivingCamera::setDistance>()
        .op<&DrivingCamera::setHeight>()
        .op<&DrivingCamera::setPitch>()
        .op<&DrivingCamera::setAutoFocus>();
}

} // namespace lh
