#include "platform/physics/Joint.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"

namespace lh {

void Joint::reflect(TypeBuilder<Joint>& b) {
    b.field<&Joint::connectedBody>()
        .field<&Joint::jointType>({"ConeTwist", "Hinge"})
        .field<&Joint::anchor>()
        .field<&Joint::axis>()
        .field<&Joint::swingAxis>()
        .field<&Joint::twistLimit>()
        .field<&Joint::swingLimit1>()
        .field<&Joint::swingLimit2>()
        .field<&Joint::swingCentre>()
        .field<&Joint::lowerLimit>()
        .field<&Joint::upperLimit>()
        .field<&Joint::friction>()
        .unit("N·m");
}

// Made before the step in which both bodies are first in the world; made again if a body left
// the world and came back (its joints go with it).
void Joint::fixedUpdate() {
    PhysicsModule* m = PhysicsModule::find();
    if (!m || failed_ || (id_ && m->server().isValid(id_))) return;
    build();
}

void Joint::build() {
    PhysicsModule& m = *PhysicsModule::find();
    Rigidbody* own = getComponent<Rigidbody>();
    Rigidbody* other = connectedBody.get();
    if (!own || !other || !m.ready(*own) || !m.ready(*other)) return;
    physics::PhysicsServer& s = m.server();
    // The bodies' poses in the world, which a kinematic body reaches a step after its object.
    physics::Pose p = s.pose(own->id());
    physics::JointDesc d;
    d.type = jointType == Type::Hinge ? physics::JointType::Hinge : physics::JointType::ConeTwist;
    d.body = own->id();
    d.connectedBody = other->id();
    d.pivot = p.transformPoint(anchor);
    d.axis = p.rotation * axis;
    d.normal = p.rotation * swingAxis;
    d.twistLimit = twistLimit;
    d.swingLimit1 = swingLimit1;
    d.swingLimit2 = swingLimit2;
    d.swingCentre = swingCentre;
    d.lowerLimit = lowerLimit;
    d.upperLimit = upperLimit;
    d.friction = friction;
    try {
        id_ = s.createJoint(d);
    } catch (const physics::PhysicsError& e) {
        failed_ = true;
        Log::error(object().name + ": Joint." + e.what());
    }
}

void Joint::onDisable() {
    PhysicsModule* m = PhysicsModule::find();
    if (m && id_ && m->server().isValid(id_)) m->server().destroyJoint(id_);
    id_ = {};
    failed_ = false;
}

float Joint::separation() const {
    PhysicsModule* m = PhysicsModule::find();
    if (!m || !id_ || !m->server().isValid(id_)) return 0;
    return m->server().jointSeparation(id_);
}

} // namespace lh
