// Raycast wheels. Each substep a wheel casts a ray down its suspension; the spring and damper
// push the chassis as an external force, the motor drives it as a force at the contact, and the
// tyre's grip (sideways, brake, rolling resistance) becomes bounded velocity rows in Bullet's
// solver. Because those rows see gravity and contacts in the same solve, a braked truck on a
// slope holds still instead of creeping a little every substep.

#include "platform/physics/PhysicsServer.h"

#include "platform/physics/bullet/Internal.h"

#include <algorithm>
#include <cmath>

namespace lh::physics {

namespace {

// Bump stop past full travel, relative to the spring.
constexpr btScalar kBumpStiffness = 10;
// Spin inertia of an airborne wheel, kg·m² (only drives the visual spin).
constexpr btScalar kWheelInertia = 20;

// Throws at the first bad value. The negated comparisons also catch NaN. The step relies on these
// checks when it divides by the radius and normalises direction and axle.
void checkWheel(const WheelDesc& d) {
    auto positive = [](float v, const char* f) {
        if (!(v > 0) || !std::isfinite(v)) throw PhysicsError(f, "must be > 0");
    };
    auto nonNegative = [](float v, const char* f) {
        if (!(v >= 0) || !std::isfinite(v)) throw PhysicsError(f, "must be >= 0");
    };
    positive(d.radius, "radius");
    positive(d.suspensionRestLength, "suspensionRestLength");
    nonNegative(d.suspensionTravel, "suspensionTravel");
    // More travel than rest length would let the wheel centre rise above its attachment point.
    if (d.suspensionTravel > d.suspensionRestLength)
        throw PhysicsError("suspensionTravel", "must not exceed suspensionRestLength");
    positive(d.stiffness, "stiffness");
    nonNegative(d.damping, "damping");
    nonNegative(d.forwardFriction, "forwardFriction");
    nonNegative(d.sidewaysFriction, "sidewaysFriction");
    nonNegative(d.rollingResistance, "rollingResistance");
    if (d.direction.sqrMagnitude() < 1e-8f) throw PhysicsError("direction", "must not be zero");
    if (d.axle.sqrMagnitude() < 1e-8f) throw PhysicsError("axle", "must not be zero");
    // The rolling direction is the cross product of axle and suspension line, so parallel vectors
    // would give no heading.
    if (cross(d.direction, d.axle).sqrMagnitude() < 1e-8f)
        throw PhysicsError("axle", "must not be parallel to direction");
}

void updatePose(WheelRec& wh, const Pose& bodyPose) {
    const WheelDesc& d = wh.desc;
    Vec3 dir = d.direction.normalized();
    // Attachment and direction are in the body's frame; the body pose takes the wheel centre to
    // the world.
    Vec3 local = d.attachment + dir * wh.state.suspensionLength;
    Quat steer = Quat::angleAxis(wh.steerDeg, -dir);
    Quat spin = Quat::angleAxis(wh.spinRad * kRad2Deg, d.axle);
    wh.state.pose = {bodyPose.transformPoint(local),
                     (bodyPose.rotation * steer * spin).normalized()};
}

// The server's world: its ray queries and its awake list.
struct ServerGround final : WheelGround {
    WorldRec& w;
    QueryFilter filter;
    // The chassis is left out of its own rays, or a wheel could find its own truck as the ground.
    ServerGround(WorldRec& world, BodyId chassis) : w(world) { filter.ignoreBody = chassis; }
    void near(const btVector3& lo, const btVector3& hi) override {
        // Gathers what lies near all of a vehicle's rays at once; the casts then search only this
        // set, so near has to run before cast.
        w.wheelRays.gather(*w.broadphase, lo, hi);
    }
    RayQueryHit cast(const btVector3& from, const btVector3& to, uint32_t layerMask) override {
        filter.layerMask = layerMask;
        return closestRay(w.wheelRays, from, to, filter);
    }
    void pushed(btRigidBody& ground) override {
        // A sleeping body would not respond to the wheel's load, so it is woken and, if it belongs
        // to a server body, also put on the awake list.
        ground.activate();
        if (const auto* tag = static_cast<const ObjTag*>(ground.getUserPointer()); tag && tag->body)
            markAwake(*tag->body);
    }
};

} // namespace

// Handles one vehicle for a substep of h seconds. A kinematic body only has its wheel poses
// refreshed, and a static or sleeping one is left as it is. Otherwise the rays are bounded and
// gathered first, then each wheel applies its forces, adds its grip rows and updates its state.
void stepWheels(btRigidBody& rb, const btVector3& comLocal, const std::vector<WheelRec*>& wheels,
                WheelConstraint& con, btScalar h, WheelGround& rays) {
    // Cleared ahead of the early returns, so a body that is now held or asleep leaves no old rows
    // to the solver.
    con.rows.clear();
    const btTransform& com = rb.getWorldTransform();
    const btMatrix3x3& basis = com.getBasis();
    // Bullet's transform is at the centre of mass, while attachments are measured from the body's
    // origin, so the offset is taken out again.
    btVector3 origin = com.getOrigin() - basis * comLocal;
    Pose bodyPose = toLh(btTransform(basis, origin));
    if (rb.isKinematicObject()) {
        // A held body may still be put somewhere else: its wheels go with it as they stand.
        for (WheelRec* wh : wheels)
            updatePose(*wh, bodyPose);
        return;
    }
    if (rb.isStaticObject() || !rb.isActive()) return;
    // An inverted box, so the first point sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (const WheelRec* wh : wheels) {
        const WheelDesc& d = wh->desc;
        btVector3 dir = (basis * toBt(d.direction)).normalized();
        btVector3 from = origin + basis * toBt(d.attachment);
        // Reaches the bottom of the tyre at full extension: 0.6 m rest length and 0.5 m radius
        // give a 1.1 m ray.
        btVector3 to = from + dir * (d.suspensionRestLength + d.radius);
        lo.setMin(from);
        lo.setMin(to);
        hi.setMax(from);
        hi.setMax(to);
    }
    // Rounding of the points on the rays stays far inside this.
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    rays.near(lo - margin, hi + margin);
    for (WheelRec* wh : wheels) {
        const WheelDesc& d = wh->desc;
        WheelState& st = wh->state;
        btVector3 dir = (basis * toBt(d.direction)).normalized();
        btVector3 up = -dir;
        btVector3 axle = (basis * toBt(d.axle)).normalized();
        btVector3 from = origin + basis * toBt(d.attachment);
        btScalar reach = d.suspensionRestLength + d.radius;
        RayQueryHit hit = rays.cast(from, from + dir * reach, d.layerMask);
        if (!hit.hit) {
            // Resetting the state clears the old contact, load and speeds, so nothing from the
            // last landing is reported in the air.
            st = WheelState{};
            st.suspensionLength = d.suspensionRestLength;
            // The brake term takes the opposite sign to the spin, so it slows the wheel in either
            // direction.
            btScalar torque = wh->motorNm - std::copysign(wh->brakeNm, wh->spinSpeed);
            wh->spinSpeed += torque / kWheelInertia * h;
            // Dividing instead of subtracting lets the spin fade without changing sign, whatever
            // the length of h.
            wh->spinSpeed *= btScalar(1) / (1 + 0.5f * h);
            // Once the brake could remove the remaining spin within a substep, the wheel is
            // stopped; otherwise the brake would push it back and forth across zero. With 3700 N·m
            // and h = 1/60 s this holds below about 3.1 rad/s.
            if (wh->brakeNm > 0 && std::fabs(wh->spinSpeed) < wh->brakeNm / kWheelInertia * h)
                wh->spinSpeed = 0;
            // Wrapped to one turn so the angle stays small and keeps its precision on long drives.
            wh->spinRad = std::fmod(wh->spinRad + wh->spinSpeed * h, SIMD_2_PI);
            st.rpm = wh->spinSpeed * 60 / SIMD_2_PI;
            updatePose(*wh, bodyPose);
            continue;
        }
        // With a 1.1 m reach and 0.5 m radius, a hit at fraction 0.8 gives a length of 0.38 m and,
        // from 0.6 m at rest, a compression of 0.22 m.
        btScalar length = hit.fraction * reach - d.radius;
        btScalar compression = d.suspensionRestLength - length;
        btVector3 rel = hit.point - com.getOrigin();
        btRigidBody* ground = const_cast<btRigidBody*>(btRigidBody::upcast(hit.object));
        btVector3 groundVel(0, 0, 0);
        // Kinematic ground counts too, so slip is measured against a moving platform and the grip
        // carries the truck along with it.
        if (ground && !ground->isStaticObject())
            groundVel =
                ground->getVelocityInLocalPoint(hit.point - ground->getCenterOfMassPosition());
        btVector3 slip = rb.getVelocityInLocalPoint(rel) - groundVel;
        // dir points down, so the damper adds force while the chassis sinks and takes it away
        // while it rises.
        btScalar force = d.stiffness * compression + d.damping * dir.dot(slip);
        // Only the part beyond the travel gets the extra stiffness: 0.02 m too far at 150000 N/m
        // adds 30000 N.
        if (compression > d.suspensionTravel)
            force += kBumpStiffness * d.stiffness * (compression - d.suspensionTravel);
        // On a fast rebound the damper can outweigh the spring; without this limit the wheel would
        // pull the chassis towards the ground.
        force = std::max(force, btScalar(0));
        rb.applyForce(up * force, rel);
        if (ground && !ground->isStaticOrKinematicObject()) {
            // The opposite push on a dynamic ground body, taken about that body's own centre of
            // mass.
            ground->applyForce(dir * force, hit.point - ground->getCenterOfMassPosition());
            rays.pushed(*ground);
        }

        // Tyre frame on the ground plane.
        btVector3 n = hit.normal;
        btVector3 steered = quatRotate(btQuaternion(up, wh->steerDeg * SIMD_RADS_PER_DEG), axle);
        // Right cross up gives forward. The part along the ground normal is then removed so that
        // drive and brake act along the surface.
        btVector3 fwd = steered.cross(up);
        fwd -= n * fwd.dot(n);
        // If the heading was almost along the normal, nothing usable is left to normalise, so the
        // direction is built from axle and normal instead.
        if (fwd.length2() < 1e-8f) fwd = steered.cross(n);
        fwd.normalize();
        btVector3 side = n.cross(fwd);
        btScalar vf = fwd.dot(slip), vs = side.dot(slip);

        btScalar gripF = d.forwardFriction * force, gripS = d.sidewaysFriction * force;
        // Torque over radius is the force at the contact, limited to what the tyre can hold under
        // the present load.
        btScalar drive = std::clamp(btScalar(wh->motorNm / d.radius), -gripF, gripF);
        if (drive != 0) rb.applyForce(fwd * drive, rel);
        // Brake and rolling resistance share one row. At 20000 N load, 3700 N·m on a 0.5 m wheel
        // gives 7400 + 240 = 7640 N, unless the grip is lower.
        btScalar hold = std::min(gripF, wh->brakeNm / d.radius + d.rollingResistance * force);
        if (gripS > 0)
            con.rows.push_back({side, rel.cross(side), side.dot(groundVel), -gripS * h, gripS * h});
        if (hold > 0)
            con.rows.push_back({fwd, rel.cross(fwd), fwd.dot(groundVel), -hold * h, hold * h});

        st.grounded = true;
        st.point = toLh(hit.point);
        st.normal = toLh(n);
        st.collider = hit.collider ? hit.collider->id : ColliderId{};
        st.groundBody = hit.collider && hit.collider->body ? hit.collider->body->id : BodyId{};
        // Limited to the real travel for the reported length and pose; the load above was worked
        // out from the unlimited length.
        st.suspensionLength =
            std::clamp(length, d.suspensionRestLength - d.suspensionTravel, d.suspensionRestLength);
        st.load = force;
        st.forwardSpeed = vf;
        st.sidewaysSpeed = vs;
        // On the ground the spin follows the rolling speed, and a wheel that lifts off carries on
        // from this value.
        wh->spinSpeed = vf / d.radius;
        wh->spinRad = std::fmod(wh->spinRad + wh->spinSpeed * h, SIMD_2_PI);
        st.rpm = wh->spinSpeed * 60 / SIMD_2_PI;
        updatePose(*wh, bodyPose);
    }
}

void prepareWheels(WorldRec& w, btScalar h) {
    for (BodyRec* b : w.vehicles) {
        // One adapter per vehicle, because each has its own chassis to ignore.
        ServerGround ground(w, b->id);
        stepWheels(*b->rb, toBt(b->com), b->wheels, *b->wheelConstraint, h, ground);
    }
}

WheelId PhysicsServer::addWheel(BodyId bodyId, const WheelDesc& desc) {
    BodyRec& b = impl_->body(bodyId);
    if (b.type != BodyType::Dynamic) throw PhysicsError("body", "wheels need a dynamic body");
    // Checked before anything is stored, so a refused description leaves the body without a
    // half-added wheel.
    checkWheel(desc);
    auto rec = std::make_unique<WheelRec>();
    WheelRec& wh = *rec;
    wh.body = &b;
    wh.desc = desc;
    wh.desc.direction = desc.direction.normalized();
    wh.desc.axle = desc.axle.normalized();
    wh.state.suspensionLength = desc.suspensionRestLength;
    wh.id = impl_->wheels.insert(std::move(rec));
    WorldRec& w = *b.world;
    // The first wheel makes the body a vehicle: it gets one constraint, shared by all its wheels,
    // and a place in the list that prepareWheels walks.
    if (!b.wheelConstraint) {
        b.wheelConstraint = std::make_unique<WheelConstraint>(*b.rb);
        w.dyn->addConstraint(b.wheelConstraint.get(), true);
        w.vehicles.push_back(&b);
    }
    b.wheels.push_back(&wh);
    // Two rows per wheel, reserved now so steps do not allocate.
    b.wheelConstraint->rows.reserve(b.wheels.size() * 2);
    // Gives the wheel a usable pose at full extension before the first step.
    updatePose(wh, b.originPose());
    return wh.id;
}

void PhysicsServer::Impl::destroyWheel(WheelRec& wh) {
    BodyRec& b = *wh.body;
    b.wheels.erase(std::find(b.wheels.begin(), b.wheels.end(), &wh));
    if (b.wheels.empty()) {
        WorldRec& w = *b.world;
        // The world must let go of the constraint before reset frees it.
        w.dyn->removeConstraint(b.wheelConstraint.get());
        b.wheelConstraint.reset();
        w.vehicles.erase(std::find(w.vehicles.begin(), w.vehicles.end(), &b));
    } else {
        // Drops rows that may belong to the removed wheel; the next step fills in those of the
        // others.
        b.wheelConstraint->rows.clear();
    }
    // Comes last, because the table owns the record that wh refers to.
    wheels.erase(wh.id);
}

void PhysicsServer::removeWheel(WheelId id) {
    impl_->destroyWheel(impl_->wheel(id));
}
bool PhysicsServer::isValid(WheelId id) const {
    return impl_->wheels.get(id) != nullptr;
}

namespace {
// Wakes the chassis only when an input really changes, so a parked truck stays asleep.
void setInput(WheelRec& wh, float& field, float value) {
    if (field == value) return;
    field = value;
    wh.body->rb->activate();
}
} // namespace

void PhysicsServer::setSteerAngle(WheelId id, float degrees) {
    // NaN is unequal even to itself, so one let through would wake the chassis at every call.
    if (!std::isfinite(degrees)) throw PhysicsError("steerAngle", "must be finite");
    WheelRec& wh = impl_->wheel(id);
    setInput(wh, wh.steerDeg, degrees);
}
void PhysicsServer::setMotorTorque(WheelId id, float nm) {
    if (!std::isfinite(nm)) throw PhysicsError("motorTorque", "must be finite");
    WheelRec& wh = impl_->wheel(id);
    setInput(wh, wh.motorNm, nm);
}
void PhysicsServer::setBrakeTorque(WheelId id, float nm) {
    // The brake is a magnitude; which way it acts follows from the wheel's motion.
    if (!(nm >= 0) || !std::isfinite(nm)) throw PhysicsError("brakeTorque", "must be >= 0");
    WheelRec& wh = impl_->wheel(id);
    setInput(wh, wh.brakeNm, nm);
}
float PhysicsServer::steerAngle(WheelId id) const {
    return impl_->wheel(id).steerDeg;
}
float PhysicsServer::motorTorque(WheelId id) const {
    return impl_->wheel(id).motorNm;
}
float PhysicsServer::brakeTorque(WheelId id) const {
    return impl_->wheel(id).brakeNm;
}
// Returns a reference to the live state: later steps overwrite it, and it must not be kept once
// the wheel is removed.
const WheelState& PhysicsServer::wheelState(WheelId id) const {
    return impl_->wheel(id).state;
}

} // namespace lh::physics
