/*
 * Describes a raycast wheel as a component and hands it to the physics module. problem checks the
 * shape values and describe turns them into the server's wheel description, without torques or
 * steering. Enabling joins the wheel to the module and disabling leaves it. Validation runs
 * problem first and then asks for a Rigidbody, since a wheel has nothing to carry without one.
 */
#include "platform/physics/WheelCollider.h"
#include "platform/core/Log.h"

#include "platform/core/SceneObject.h"
#include <cmath>
#include <cstdio>

#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"

namespace lh {

std::string WheelCollider::problem() const {
    auto positive = [](const char* field, float v) -> std::string {
        if (v > 0 && std::isfinite(v)) return {};
        return std::string(field) + ": must be > 0, got " + numberText(v);
    };
    auto nonNegative = [](const char* field, float v) -> std::string {
        if (v >= 0 && std::isfinite(v)) return {};
        return std::string(field) + ": must be >= 0, got " + numberText(v);
    };
    // The checks all run while the list is built; the loop then returns the first message in list
    // order.
    for (std::string p :
         {positive("radius", radius), positive("suspensionDistance", suspensionDistance),
          nonNegative("suspensionTravel", suspensionTravel), positive("spring", spring),
          nonNegative("damper", damper), nonNegative("forwardFriction", forwardFriction),
          nonNegative("sidewaysFriction", sidewaysFriction),
          nonNegative("rollingResistance", rollingResistance)})
        if (!p.empty()) return p;
    // Compared after the loop, when both values are known to be finite. A travel of 0.7 m with a
    // distance of 0.6 m is refused; equal values pass.
    if (suspensionTravel > suspensionDistance)
        return "suspensionTravel: must not exceed suspensionDistance (" +
               numberText(suspensionDistance) + ")";
    return {};
}

// Does no checking of its own. Fields not set here, such as the layer mask, keep the defaults of
// the description.
physics::WheelDesc WheelCollider::describe(const physics::Pose& mount) const {
    physics::WheelDesc d;
    d.attachment = mount.position;
    // The mount's rotation brings the wheel's own down and right into the body's frame, so a
    // tilted wheel object gets a tilted suspension and axle.
    d.direction = mount.rotation * Vec3::down();
    d.axle = mount.rotation * Vec3::right();
    d.radius = radius;
    d.suspensionRestLength = suspensionDistance;
    d.suspensionTravel = suspensionTravel;
    d.stiffness = spring;
    d.damping = damper;
    d.forwardFriction = forwardFriction;
    d.sidewaysFriction = sidewaysFriction;
    d.rollingResistance = rollingResistance;
    return d;
}

void WheelCollider::onEnable() {
    PhysicsModule::current().join(*this);
}

void WheelCollider::onDisable() {
    // With no module to be found there is nothing to leave, and none is asked for through current.
    if (PhysicsModule* m = PhysicsModule::find()) m->leave(*this);
}

void WheelCollider::reflect(TypeBuilder<WheelCollider>& b) {
    // The values marked as state are results of the step, not settings. The wheel's pose, contact
    // point and ground normal are not published here.
    b.field<&WheelCollider::center>()
        .field<&WheelCollider::radius>()
        .unit("m")
        .field<&WheelCollider::suspensionDistance>()
        .unit("m")
        .field<&WheelCollider::suspensionTravel>()
        .field<&WheelCollider::spring>()
        .unit("N/m")
        .field<&WheelCollider::damper>()
        .unit("N s/m")
        .field<&WheelCollider::forwardFriction>()
        .field<&WheelCollider::sidewaysFriction>()
        .field<&WheelCollider::rollingResistance>()
        .field<&WheelCollider::visual>()
        .field<&WheelCollider::motorTorque>()
        .unit("N m")
        .field<&WheelCollider::brakeTorque>()
        .unit("N m")
        .field<&WheelCollider::steerAngle>()
        .unit("deg")
        .field<&WheelCollider::isGrounded>()
        .state()
        .field<&WheelCollider::rpm>()
        .unit("1/min")
        .state()
        .field<&WheelCollider::load>()
        .unit("N")
        .state()
        .field<&WheelCollider::forwardSpeed>()
        .unit("m/s")
        .state();
    b.validate([](WheelCollider& w) -> std::string {
        if (std::string p = w.problem(); !p.empty()) return p;
        if (!w.object().getComponentInParent<Rigidbody>())
            return ": needs a Rigidbody on its object or a parent";
        return {};
    });
}

} // namespace lh
