// Joints between bodies, as Bullet's six-axis constraint with the linear axes locked and angle
// limits per axis. Bullet keeps a constraint's frames in each body's centre-of-mass frame; the
// record keeps them in the body's origin frame, so a change of centre of mass only moves them.

#include "platform/physics/PhysicsServer.h"

#include "platform/physics/bullet/Internal.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

namespace lh::physics {

namespace {

// A hard landing can pull a joint apart by centimetres within one substep, more than the
// solver takes back; past this the moving side is put back (m).
constexpr btScalar kProjectionDistance = 0.01f;

void checkAngle(float deg, const char* field) {
    if (!(deg >= 0) || !(deg <= 180)) throw PhysicsError(field, "must be in 0..180 degrees");
}

void checkJoint(const JointDesc& d) {
    auto finite = [](Vec3 v, const char* f) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            throw PhysicsError(f, "must be finite");
    };
    finite(d.pivot, "pivot");
    finite(d.axis, "axis");
    finite(d.normal, "normal");
    if (d.axis.sqrMagnitude() < 1e-8f) throw PhysicsError("axis", "must not be zero");
    if (cross(d.axis, d.normal).sqrMagnitude() < 1e-8f * d.axis.sqrMagnitude())
        throw PhysicsError("normal", "must not be zero or along axis");
    checkAngle(d.twistLimit, "twistLimit");
    checkAngle(d.swingLimit1, "swingLimit1");
    checkAngle(d.swingLimit2, "swingLimit2");
    if (!(d.friction >= 0) || !std::isfinite(d.friction))
        throw PhysicsError("friction", "must be >= 0");
    if (!(d.swingCentre >= -180 && d.swingCentre <= 180))
        throw PhysicsError("swingCentre", "must be in -180..180 degrees");
    if (!(d.lowerLimit >= -180 && d.lowerLimit <= d.upperLimit && d.upperLimit <= 180))
        throw PhysicsError("lowerLimit", "must be in -180..upperLimit..180 degrees");
}

// A frame at `pivot` whose columns are `first`, `second` and first x second.
btTransform frameAt(Vec3 pivot, Vec3 first, Vec3 second) {
    btVector3 x = toBt(first).normalized();
    btVector3 y = (toBt(second) - x * x.dot(toBt(second))).normalized();
    btVector3 z = x.cross(y);
    btMatrix3x3 m(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(m, toBt(pivot));
}

btTransform originTransform(const BodyRec& b) {
    return b.rb->getWorldTransform() * b.comOffset().inverse();
}

btTransform inCom(const BodyRec& b, const btTransform& originFrame) {
    return b.comOffset().inverse() * originFrame;
}

void applyFrames(JointRec& j) {
    static_cast<btGeneric6DofSpring2Constraint&>(*j.con).setFrames(
        inCom(*j.connected, j.frameConnected), inCom(*j.body, j.frameBody));
}

// One ragdoll's parts lie against each other at rest; left to collide, the contacts they keep
// making and breaking fight the joints' limits and the body never comes to rest. So bodies of
// one chain of joints do not collide at all (chains are not split when a joint goes).
void joinChains(WorldRec& w, BodyRec& a, BodyRec& b) {
    if (!a.chain && !b.chain)
        a.chain = b.chain = ++w.lastChain;
    else if (!a.chain)
        a.chain = b.chain;
    else if (!b.chain)
        b.chain = a.chain;
    else if (a.chain != b.chain) {
        const uint32_t from = b.chain;
        for (BodyRec* o : w.bodies)
            if (o->chain == from) o->chain = a.chain;
    }
}

} // namespace

void refreshJoints(BodyRec& b) {
    for (JointRec* j : b.joints) {
        applyFrames(*j);
        j->con->setEnabled(j->body->isDynamic() || j->connected->isDynamic());
    }
}

void projectJoints(WorldRec& w) {
    for (JointRec* j : w.joints) {
        btRigidBody& rb = *j->body->rb;
        if (!j->body->isDynamic() || !rb.isActive()) continue;
        btVector3 a = (originTransform(*j->connected) * j->frameConnected).getOrigin();
        btVector3 b = (originTransform(*j->body) * j->frameBody).getOrigin();
        btVector3 gap = a - b;
        btScalar len = gap.length();
        if (len <= kProjectionDistance) continue;
        btTransform t = rb.getWorldTransform();
        t.setOrigin(t.getOrigin() + gap * ((len - kProjectionDistance) / len));
        rb.setWorldTransform(t);
        rb.setInterpolationWorldTransform(t);
    }
}

JointId PhysicsServer::createJoint(const JointDesc& d) {
    checkJoint(d);
    BodyRec& body = impl_->body(d.body);
    BodyRec& connected = impl_->body(d.connectedBody);
    if (&body == &connected) throw PhysicsError("connectedBody", "must not be the body itself");
    if (body.world != connected.world)
        throw PhysicsError("connectedBody", "must be in the body's world");
    if (body.type != BodyType::Dynamic) throw PhysicsError("body", "must be a dynamic body");

    auto rec = std::make_unique<JointRec>();
    JointRec& j = *rec;
    j.type = d.type;
    j.body = &body;
    j.connected = &connected;
    // The frame's x is the twist (or hinge) axis, its y the normal.
    btTransform world = frameAt(d.pivot, d.axis, d.normal);
    j.frameBody = originTransform(body).inverse() * world;
    j.frameConnected = originTransform(connected).inverse() * world;
    btTransform a = inCom(connected, j.frameConnected);
    btTransform b = inCom(body, j.frameBody);
    // Bullet's six-axis joint with angle limits per axis: its cone-twist joint jitters at its
    // limits for as long as a body lies against them. The middle axis of the rotation order
    // must stay within 90 degrees: the twist for a cone, an axis held at 0 for a hinge.
    constexpr float rad = kDeg2Rad;
    btVector3 lo, hi;
    RotateOrder order;
    if (d.type == JointType::Hinge) {
        lo = {d.lowerLimit * rad, 0, 0};
        hi = {d.upperLimit * rad, 0, 0};
        order = RO_XYZ;
    } else {
        lo = {-d.twistLimit, d.swingCentre - d.swingLimit1, -d.swingLimit2};
        hi = {d.twistLimit, d.swingCentre + d.swingLimit1, d.swingLimit2};
        lo *= rad;
        hi *= rad;
        order = RO_YXZ;
    }
    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*connected.rb, *body.rb, a, b, order);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    // Its angles run the other way round from a turn of the body about the axis.
    c->setAngularLowerLimit(-hi);
    c->setAngularUpperLimit(-lo);
    // Friction: a motor holding the relative spin at 0 with at most this torque.
    if (d.friction > 0)
        for (int axis = 3; axis < 6; ++axis) {
            c->enableMotor(axis, true);
            c->setTargetVelocity(axis, 0);
            c->setMaxMotorForce(axis, d.friction);
        }
    j.con = std::move(c);
    j.con->setEnabled(body.isDynamic() || connected.isDynamic());
    body.world->dyn->addConstraint(j.con.get(), true);
    joinChains(*body.world, body, connected);
    body.world->joints.push_back(&j);
    j.id = impl_->joints.insert(std::move(rec));
    body.joints.push_back(&j);
    connected.joints.push_back(&j);
    return j.id;
}

void PhysicsServer::Impl::destroyJoint(JointRec& j) {
    WorldRec& w = *j.body->world;
    w.dyn->removeConstraint(j.con.get());
    w.joints.erase(std::find(w.joints.begin(), w.joints.end(), &j));
    for (BodyRec* b : {j.body, j.connected})
        b->joints.erase(std::find(b->joints.begin(), b->joints.end(), &j));
    joints.erase(j.id);
}

void PhysicsServer::destroyJoint(JointId id) {
    JointRec* j = impl_->joints.get(id);
    if (!j) throw PhysicsError("joint", "null or destroyed joint handle");
    impl_->destroyJoint(*j);
}

bool PhysicsServer::isValid(JointId id) const {
    return impl_->joints.get(id) != nullptr;
}

float PhysicsServer::jointSeparation(JointId id) const {
    const JointRec* j = impl_->joints.get(id);
    if (!j) throw PhysicsError("joint", "null or destroyed joint handle");
    btVector3 a = (originTransform(*j->connected) * j->frameConnected).getOrigin();
    btVector3 b = (originTransform(*j->body) * j->frameBody).getOrigin();
    return float((a - b).length());
}

} // namespace lh::physics
