/*
 * Runs a car or motorcycle body in two loops that share state through the members. The per-frame
 * update probes the ground, eases the body upright when the probe misses or it lies over, stores
 * the input and poses the visual wheels. The fixed step turns that input and ground hit into
 * motor, brake and steering values, plus anti-roll forces for a car or lean for a motorcycle.
 * start has to run first, since it fills the rigidbody and player references that the later hooks
 * dereference. The fixed step ends by saving the body's velocity, which the collision hook reads
 * to judge a frontal crash.
 */
#include "vehicle/Vehicle.h"

#include <cmath>

#include "character/ThirdPersonController.h"
#include "input_hud/TovInput.h"
#include "platform/core/DebugDraw.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/MeshColliderCorrect.h"
#include "vehicle/MeshGeometry.h"

namespace lh {

namespace {

// Turns a rotation so that its up axis meets `to`, heading kept.
Quat uprighted(Quat r, Vec3 to) {
    // The correction multiplies from the left, so it acts in world space on top of r.
    return Quat::fromToRotation(r * Vec3::up(), to) * r;
}

// Sets a rotation turning about the body's centre of mass rather than the object's origin, so a
// car righted on its roof or side does not swing its body into the ground.
void turnAboutCentre(SceneObject& o, const Rigidbody& rb, Quat to) {
    // The centre is taken in world space before the turn; afterwards the object is shifted by
    // however far the turn moved that point, which puts it back in place.
    Vec3 centre = o.transformPoint(rb.centerOfMass);
    o.setRotation(to);
    o.setPosition(o.position() + centre - o.transformPoint(rb.centerOfMass));
}

// Maps 0..360 degrees to a signed angle so that fabs measures the tilt: 350 becomes -10, while 180
// stays 180.
float signedAngle(float deg) {
    return deg > 180 ? deg - 360 : deg;
}

} // namespace

void Vehicle::GroundHit::reflect(RecordBuilder<GroundHit>& b) {
    b.field<&GroundHit::point>().field<&GroundHit::normal>().field<&GroundHit::collider>();
}

void Vehicle::start() {
    pl = engine().findObjectOfType<ThirdPersonController>();
    if (Collider* c = MeshColliderCorrect.get()) c->object().setParent(nullptr);
    rb = &object().require<Rigidbody>();
    // localPosition is relative to the node's parent, so this is right for the body only while the
    // node is a direct child of the vehicle.
    rb->centerOfMass = CenterOfMassPosition->localPosition();
    // The body is later turned towards the lean node under this pivot. Left as a child of the
    // body, the pivot would be carried along by the very turn it is meant to steer.
    if (TypeOfVehicle == VehicleType::Motorcycle)
        if (SceneObject* p = MotorcycleBodyPivot.get()) p->setParent(nullptr);
    if (GenerateOnStart) GenerateMeshColliderCorrection();
}

void Vehicle::update() {
    SceneObject& self = object();
    float dt = engine().time.deltaTime();
    RaycastHit h;
    // The ray follows the vehicle's own down axis, not gravity, so a vehicle on its roof probes
    // the sky and counts as off the floor. It reaches 5 m, so OnFloor also holds during low hops.
    if (Physics::raycast(CenterOfMassPosition->position(), -self.up(), 5, WhatIsGround.bits, h)) {
        hit = {h.point, h.normal, h.collider};
        OnFloor = true;
        ControllRotation = !h.collider->object().compareTag("Loop");
    } else {
        hit = {};
        Quat r = self.rotation();
        // Closes a small share of the remaining tilt each frame: at dt 0.02 that is 0.004 of it,
        // so the body drifts upright rather than snapping.
        turnAboutCentre(self, *rb, lerp(r, uprighted(r, Vec3::up()), dt * 0.2f));
        OnFloor = false;
        ControllRotation = true;
    }
    Overturned();
    InputController();
    UpdateWheelsMeshes();
}

// Works as a latch: ground contact while rolled past 45 degrees sets IsOverturned, and only a roll
// back to 45 or less clears it. Righting therefore goes on after the box has lifted clear of the
// ground. The roll is the Euler z angle alone, so 300 reads as -60 and counts as over.
void Vehicle::Overturned() {
    if (!CheckOverturned) return;
    SceneObject& self = object();
    Vec3 centre = self.position() + self.up() * OverturnedCheckOfsset.y +
                  self.right() * OverturnedCheckOfsset.x + self.forward() * OverturnedCheckOfsset.z;
    size_t touching = Physics::overlapBox(centre, OverturnedCheckScale, self.rotation(),
                                          WhatIsGround.bits, overlaps_);
    float roll = signedAngle(self.eulerAngles().z);
    if (std::fabs(roll) > 45) {
        if (touching > 0) IsOverturned = true;
        if (IsOverturned) {
            Quat r = self.rotation();
            turnAboutCentre(self, *rb,
                            lerp(r, uprighted(r, Vec3::up()), engine().time.deltaTime() * 0.3f));
            // Lying on its roof the contacts would roll it straight back.
            rb->angularVelocity = {};
        }
    } else {
        IsOverturned = false;
    }
}

// Input is stored whether or not a driver is in; the fixed step decides with IsOn if it reaches
// the wheels. The jump button overrides the axis with full throttle.
void Vehicle::InputController() {
    _horizontal = TovInput::GetAxis(TovInput::Axis::MoveHorizontal);
    _vertical = TovInput::GetAxis(TovInput::Axis::MoveVertical);
    if (TovInput::GetButton(TovInput::Buttons::JumpButton)) _vertical = 1;
    _break = TovInput::GetButton(TovInput::Buttons::NextWeaponButton) || Input::getKey("Space");
}

void Vehicle::UpdateWheelsMeshes() {
    for (size_t i = 0; i < WheelColliders.size() && i < Wheels.size(); ++i) {
        const WheelCollider& w = *WheelColliders[i];
        SceneObject& visual = *Wheels[i];
        visual.setPosition(w.pose.position);
        visual.setRotation(w.pose.rotation);
    }
}

// The velocity is saved last, after VehicleControl has applied the speed cap, so it is what the
// body carries into the physics step.
void Vehicle::fixedUpdate() {
    UpdateMeshColliderCorrection();
    if (TypeOfVehicle == VehicleType::Motorcycle) {
        ControllMotorcycle();
    } else {
        AntiOverturned();
    }
    VehicleControl();
    impactVelocity_ = rb->velocity;
}

// The collider's object is not a child of the vehicle, so nothing else here makes it follow; its
// pose is copied each fixed step. Scale is not copied.
void Vehicle::UpdateMeshColliderCorrection() {
    Collider* c = MeshColliderCorrect.get();
    SceneObject* mesh = VehicleMesh.get();
    if (!c || !mesh) return;
    c->object().setPosition(mesh->position());
    c->object().setRotation(mesh->rotation());
}

void Vehicle::VehicleControl() {
    float dt = engine().time.deltaTime();
    Vec3 v = rb->velocity;
    if (v.magnitude() > MaxVelocity) rb->velocity = v.normalized() * MaxVelocity;

    for (size_t i = 0; i < WheelColliders.size(); ++i) {
        WheelCollider& w = *WheelColliders[i];
        if (!IsOn) {
            w.brakeTorque = BreakForce * 0.25f; // parking brake
            w.motorTorque = 0;                  // and nobody on the throttle
            continue;
        }
        // Without the brake, rolling resistance fades as the throttle opens in either direction:
        // with Friction 200, input 0 gives 200, input 0.25 or -0.25 gives 150, and full input
        // gives 0.
        w.brakeTorque = _break ? BreakForce : Friction - std::fabs(Friction * _vertical);
        if (TypeOfVehicle == VehicleType::Car) {
            // Wheels 0 and 1 steer, so the order of the list matters. With a rate of 5 and dt 0.02
            // a wheel closes 0.1 of the gap to its target per step, or 0.4 when the stick is near
            // the centre; clamp01 stops a long step from overshooting.
            if (i < 2) {
                // Quicker back to the centre than out to the lock.
                float rate = std::fabs(_horizontal) > 0.2f ? WheelRotationVelocity
                                                           : WheelRotationVelocity * 4;
                w.steerAngle += (WheelAngleMax * _horizontal - w.steerAngle) * clamp01(rate * dt);
            }
            // Released, the motor lets go: a kept torque would drive a car nobody steers on
            // to its top speed.
            w.motorTorque = _vertical * TorqueForce;
        } else {
            WheelCollider& front = *WheelColliders[0];
            front.steerAngle += (_horizontal * WheelAngleMax - front.steerAngle) *
                                clamp01(WheelRotationVelocity * dt);
            w.motorTorque = TorqueForce * _vertical;
        }
        if (SceneObject* sw = SteeringWheel.get()) {
            SmothSteeringWheel =
                lerp(SmothSteeringWheel, w.steerAngle, clamp01(WheelRotationVelocity * dt));
            Vec3 e = sw->localEulerAngles();
            sw->setLocalEulerAngles({e.x, SmothSteeringWheel, e.z});
        }
    }

    if (AirControl && IsOn) {
        // Depends on the driver and the setting, not on OnFloor, so the torques also act on the
        // ground. Yaw gets a quarter of the pitch strength: InAirForce 10 at full input gives 250
        // against 1000.
        SceneObject& self = object();
        rb->addTorque(self.up() * (_horizontal * 100 * InAirForce * 0.25f));
        rb->addTorque(self.right() * (_vertical * 100 * InAirForce));
    }
}

// Acts as an anti-roll bar between wheels 0 and 1, so a car needs at least those two. The more
// compressed side is pushed up and the more extended side pulled down, which resists the body's
// roll.
void Vehicle::AntiOverturned() {
    WheelCollider& w0 = *WheelColliders[0];
    WheelCollider& w1 = *WheelColliders[1];
    // Suspension extension as a share of its travel, 1 for a wheel off the ground. A contact 0.5
    // below the wheel object with radius 0.3 and suspension distance 0.4 gives 0.5.
    auto travel = [](const WheelCollider& w) {
        if (!w.isGrounded) return 1.0f;
        Vec3 local = w.object().inverseTransformPoint(w.groundPoint);
        return (-local.y - w.radius) / w.suspensionDistance;
    };
    // With wheel 1 in the air and wheel 0 at 0.5, the default stiffness gives 0.5 * 50000 = 25000
    // N upwards at wheel 0. The airborne wheel gets no force, having nothing to brace against.
    float force = (travel(w1) - travel(w0)) * AntiRoll;
    if (w1.isGrounded) rb->addForceAtPosition(w1.object().up() * -force, w1.object().position());
    if (w0.isGrounded) rb->addForceAtPosition(w0.object().up() * force, w0.object().position());
}

void Vehicle::ControllMotorcycle() {
    // Parked on the ground it stands as if on its stand: unleaned and held upright like a ridden
    // one. Left alone the tyres' contacts would tip it onto its side.
    if (!IsOn && !OnFloor) return;
    SceneObject& self = object();
    float dt = engine().time.deltaTime();
    if (!IsOn) {
        RotZ = angleLerp(RotZ, 0, dt * 6);
    } else if (!ControllRotation) {
        // On a surface tagged "Loop" the lean is dropped at once instead of eased out.
        RotZ = 0;
    } else {
        // A body at rest gets a target lean of zero. Moving with input 0.5 and a 30 degree
        // maximum, the target is -15 under throttle and -7.5 in reverse; coasting eases back to 0.
        float m = rb->velocity.magnitude() > 0.00001f ? 1.0f : 0.0f;
        if (_vertical > 0 && _horizontal != 0)
            RotZ = angleLerp(RotZ, -m * _horizontal * MotocycleAngleMax, dt * 8);
        else if (_vertical < 0)
            RotZ = angleLerp(RotZ, -0.5f * m * _horizontal * MotocycleAngleMax, dt * 3);
        else
            RotZ = angleLerp(RotZ, 0, dt * 6);
    }
    SceneObject& lean = *MotorcycleRotZ;
    lean.setLocalEulerAngles({0, 0, RotZ});

    SceneObject& pivot = *MotorcycleBodyPivot;
    Quat pr = pivot.rotation();
    // The pivot's position jumps straight to the contact point while its tilt eases, faster on the
    // ground than in the air, so a change of slope does not jerk the body.
    if (OnFloor) {
        pivot.setRotation(slerp(pr, uprighted(pr, hit.normal), dt * 5));
        pivot.setPosition(hit.point);
    } else {
        pivot.setRotation(slerp(pr, uprighted(pr, Vec3::up()), dt * 0.8f));
        pivot.setPosition(self.position());
    }
    Vec3 pe = pivot.eulerAngles();
    // Heading comes from the body, pitch and roll from the pivot. This has to precede the body's
    // turn below: the lean node's world rotation then holds ground tilt, current heading and lean
    // together, and following it does not pull the motorcycle off course.
    pivot.setEulerAngles({pe.x, self.eulerAngles().y, pe.z});

    self.setRotation(slerp(self.rotation(), lean.rotation(), dt * 3));

    rb->freezePositionX = rb->freezePositionY = rb->freezePositionZ = false;
    rb->freezeRotationX = rb->freezeRotationY = rb->freezeRotationZ = false;
    rb->angularDrag = OnFloor ? 5.0f : 1.0f;
    // On the floor the lean above is the only roll: the body's turn about its own forward axis
    // is taken out. A lock of the world's z axis would hold the roll only while the motorcycle
    // heads along z; a quarter turn later the tyres' side forces would tip it over.
    if (OnFloor) {
        Vec3 f = self.forward();
        // Subtracts the part of the spin along f: spin (1, 0, 2) with f (0, 0, 1) leaves (1, 0,
        // 0), so pitching and yawing go on.
        rb->angularVelocity = rb->angularVelocity - f * dot(rb->angularVelocity, f);
    }
}

void Vehicle::onCollisionEnter(const Collision&) {
    if (!IsOn) return;
    // The velocity the body came in with: by the time the hook runs the solver has already
    // taken the impact out of it.
    Vec3 local = object().inverseTransformDirection(impactVelocity_);
    // Only the speed along the vehicle's own forward axis counts: sliding sideways or reversing
    // into something does not kill, however fast. What was hit is not looked at.
    if (local.z > VelocityToKillPLayer && KillPlayerWhenHitsTooHard) pl->Health = 0;
}

void Vehicle::GenerateMeshColliderCorrection() {
    SceneObject* mesh = VehicleMesh.get();
    if (!mesh) {
        Log::error("Mesh Collider Correct Generate: need a linked mesh");
        return;
    }
    // An existing collider, linked or built earlier, is kept, so repeated calls do not stack
    // copies.
    if (MeshColliderCorrect) return;

    // A bare copy of the visual body at its world pose: no children, no collider, no renderer,
    // only the exact shape for bullets and rays.
    SceneObject& copy = engine().createObject("[Mesh Collider Correct]");
    // Kept inactive while it is assembled, so that the shape, triangles and mesh link are all in
    // place before it goes live.
    copy.setActive(false);
    copy.setPosition(mesh->position());
    copy.setRotation(mesh->rotation());
    // The copy does not hang under the mesh's parents, so it takes their combined scale here; the
    // triangles are in the mesh object's own space and need it.
    copy.setLocalScale(mesh->lossyScale());
    // A negative index means the project has no layer of that name; the fixed index is used then.
    int layer = Physics::nameToLayer("Vehicle Mesh Collider");
    copy.layer = layer >= 0 ? layer : 12;
    Collider& c = *copy.addComponent<Collider>();
    c.shape = Collider::Shape::Mesh;
    c.convex = false;
    meshGeometry(*mesh, c.vertices, c.triangles);
    MeshColliderCorrect = &c;
    // The lh:: prefix is needed because the member of the same name hides the component type
    // inside this class.
    copy.addComponent<lh::MeshColliderCorrect>()->Mesh = mesh;
    copy.setActive(true);
}

void Vehicle::onDebugDraw(DebugDraw& draw) {
    SceneObject& self = object();
    // Same centre formula as in Overturned; change both together or the drawn box no longer shows
    // the tested one.
    Vec3 centre = self.position() + self.up() * OverturnedCheckOfsset.y +
                  self.right() * OverturnedCheckOfsset.x + self.forward() * OverturnedCheckOfsset.z;
    Color colour = CheckOverturned ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1};
    // The twelve edges: corner pairs that differ in one axis.
    auto corner = [&](int i) {
        Vec3 local{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
        return centre + self.rotation() * scale(local, OverturnedCheckScale);
    };
    // Bits 0, 1 and 2 of i pick the sign on x, y and z. Drawing only from the corner whose bit is
    // clear gives each edge once, 12 lines instead of 24.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) draw.line(corner(i), corner(i | bit), colour);
}

void Vehicle::reflect(TypeBuilder<Vehicle>& b) {
    using V = Vehicle;
    b.field<&V::pl>()
        .state()
        .field<&V::_horizontal>()
        .state()
        .field<&V::_vertical>()
        .state()
        .field<&V::_break>()
        .state()
        .field<&V::TypeOfVehicle>({"Car", "Motorcycle"})
        .field<&V::SteeringWheel>()
        .field<&V::MaxVelocity>()
        .unit("m/s")
        .field<&V::TorqueForce>()
        .unit("N m")
        .field<&V::BreakForce>()
        .unit("N m")
        .field<&V::Friction>()
        .unit("N m")
        .field<&V::AntiRoll>()
        .unit("N")
        .field<&V::WheelRotationVelocity>()
        .unit("1/s")
        .field<&V::WheelAngleMax>()
        .unit("deg")
        .field<&V::MotocycleAngleMax>()
        .unit("deg")
        .field<&V::MotorcycleBodyPivot>()
        .field<&V::MotorcycleRotZ>()
        .field<&V::RotZ>()
        .unit("deg")
        .state()
        .field<&V::SmothRotZ>()
        .state()
        .field<&V::SmothSteeringWheel>()
        .unit("deg")
        .state()
        .field<&V::smoothYrotation>()
        .state()
        .field<&V::PlayerLocation>()
        .field<&V::LeftHandPositionIK>()
        .field<&V::RightHandPositionIK>()
        .field<&V::LeftFootPositionIK>()
        .field<&V::RightFootPositionIK>()
        .field<&V::AirControl>()
        .field<&V::InAirForce>()
        .field<&V::WhatIsGround>()
        .field<&V::CenterOfMassPosition>()
        .required()
        .field<&V::WheelColliders>()
        .field<&V::Wheels>()
        .field<&V::KillPlayerWhenHitsTooHard>()
        .field<&V::VelocityToKillPLayer>()
        .unit("m/s")
        .field<&V::rb>()
        .state()
        .field<&V::hit>()
        .state()
        .field<&V::CheckOverturned>()
        .field<&V::OverturnedCheckOfsset>()
        .unit("m")
        .field<&V::OverturnedCheckScale>()
        .unit("m")
        .field<&V::IsOverturned>()
        .state()
        .field<&V::IsOn>()
        .state()
        .field<&V::OnFloor>()
        .state()
        .field<&V::ControllRotation>()
        .state()
        .field<&V::GenerateOnStart>()
        .field<&V::VehicleMesh>()
        .field<&V::MeshColliderCorrect>()
        .field<&V::pos>()
        .state()
        .field<&V::rot>()
        .state();
    b.needs<Rigidbody>();
    b.op<&V::GenerateMeshColliderCorrection>();
    // These rules protect accesses the code makes unchecked; the first one broken is reported.
    b.validate([](Vehicle& v) -> std::string {
        if (v.WheelColliders.size() != v.Wheels.size())
            return "Wheels: needs one visual wheel per physics wheel (" +
                   std::to_string(v.WheelColliders.size()) + ")";
        // AntiOverturned reads wheels 0 and 1 of a car, while a motorcycle's steering reads only
        // wheel 0.
        size_t least = v.TypeOfVehicle == VehicleType::Car ? 2 : 1;
        if (v.WheelColliders.size() < least)
            return "WheelColliders: a " +
                   std::string(v.TypeOfVehicle == VehicleType::Car ? "car" : "motorcycle") +
                   " needs at least " + std::to_string(least);
        // ControllMotorcycle dereferences both nodes without a test.
        if (v.TypeOfVehicle == VehicleType::Motorcycle &&
            (!v.MotorcycleBodyPivot || !v.MotorcycleRotZ))
            return "MotorcycleBodyPivot: a motorcycle needs its body pivot and lean node";
        return {};
    });
}

} // namespace lh
