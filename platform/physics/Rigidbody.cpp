/*
 * Gives game code a handle on a simulated body. The velocity and kinematic setters only store a
 * value in a field, while forces, torques, waking and sleeping go straight to the physics server
 * under the id in link. Those direct calls first ask the physics module whether the body is in its
 * world, and without one they send nothing. Enabling joins the body to the module and disabling
 * leaves it. Reflection publishes the fields and three operations, and checks mass and both drags.
 */
#include "platform/physics/Rigidbody.h"
#include "platform/core/Log.h"

#include "platform/core/SceneObject.h"
#include <cmath>
#include <cstdio>

#include "platform/physics/PhysicsModule.h"

namespace lh {

namespace {

// The module with the body in its world, or null while the body is not (yet) in one.
PhysicsModule* inWorld(Rigidbody& rb) {
    PhysicsModule* m = PhysicsModule::find();
    return m && m->ready(rb) ? m : nullptr;
}

std::string nonNegative(const char* field, float v) {
    // NaN fails the comparison, and isfinite turns away infinity.
    if (v >= 0 && std::isfinite(v)) return {};
    return std::string(field) + ": must be >= 0, got " + numberText(v);
}

} // namespace

void Rigidbody::setVelocity(Vec3 v) {
    velocity = v;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    angularVelocity = w;
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    PhysicsModule* m = inWorld(*this);
    // Without a world the force is dropped, not kept for later.
    if (!m) return;
    m->server().addForce(link.id, force, mode);
    // An impulse changes the velocity at once: show it, so a velocity written after it in the
    // same step builds on it instead of undoing it.
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
        velocity = link.velocity = m->server().linearVelocity(link.id);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    if (PhysicsModule* m = inWorld(*this)) m->server().addTorque(link.id, torque, mode);
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (PhysicsModule* m = inWorld(*this))
        m->server().addForceAtPosition(link.id, force, worldPoint, mode);
}

void Rigidbody::setKinematic(bool on) {
    isKinematic = on;
}

void Rigidbody::wakeUp() {
    if (PhysicsModule* m = inWorld(*this)) m->server().wakeUp(link.id);
    // Cleared even without a world, so a body marked to start asleep loses that mark.
    sleeping = false;
}

void Rigidbody::sleep() {
    if (PhysicsModule* m = inWorld(*this)) {
        m->server().sleep(link.id);
        // Read back from the server instead of assumed, so the flag shows what the server really
        // did.
        sleeping = m->server().isSleeping(link.id);
        // Field and link copy are zeroed together; if they differed, the zero would look like a
        // change made by game code.
        velocity = link.velocity = {};
        angularVelocity = link.angularVelocity = {};
    }
}

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
    // Before the body has an id, the result falls back to the linear velocity field, which leaves
    // out the part due to spin.
    PhysicsModule* m = link.id ? PhysicsModule::find() : nullptr;
    return m ? m->server().pointVelocity(link.id, worldPoint) : velocity;
}

void Rigidbody::onEnable() {
    PhysicsModule::current().join(*this);
}

void Rigidbody::onDisable() {
    // Uses find with a null check, so disabling a body does nothing when there is no module to
    // leave.
    if (PhysicsModule* m = PhysicsModule::find()) m->leave(*this);
}

void Rigidbody::reflect(TypeBuilder<Rigidbody>& b) {
    b.field<&Rigidbody::mass>()
        .unit("kg")
        .field<&Rigidbody::drag>()
        .field<&Rigidbody::angularDrag>()
        .field<&Rigidbody::useGravity>()
        .field<&Rigidbody::isKinematic>()
        .field<&Rigidbody::freezePositionX>()
        .field<&Rigidbody::freezePositionY>()
        .field<&Rigidbody::freezePositionZ>()
        .field<&Rigidbody::freezeRotationX>()
        .field<&Rigidbody::freezeRotationY>()
        .field<&Rigidbody::freezeRotationZ>()
        .field<&Rigidbody::centerOfMass>()
        .field<&Rigidbody::continuousCollision>()
        .field<&Rigidbody::velocity>()
        .unit("m/s")
        .field<&Rigidbody::angularVelocity>()
        .unit("rad/s")
        .field<&Rigidbody::sleeping>()
        .state();
    b.op<&Rigidbody::setKinematic>().op<&Rigidbody::wakeUp>().op<&Rigidbody::sleep>();
    b.validate([](Rigidbody& rb) -> std::string {
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // mass.
        if (!(rb.mass > 0) || !std::isfinite(rb.mass))
            return "mass: must be > 0, got " + numberText(rb.mass);
        if (auto p = nonNegative("drag", rb.drag); !p.empty()) return p;
        return nonNegative("angularDrag", rb.angularDrag);
    });
}

} // namespace lh
