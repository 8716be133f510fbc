#pragma once

#include "platform/core/Component.h"
#include "platform/physics/PhysicsServer.h"

namespace lh {

using ForceMode = physics::ForceMode;

// A simulated body. The colliders on its object and on children without a body of their own are
// its shape; after each step it moves its object. Moving the object from game code teleports
// it. A kinematic body is not simulated: it follows its object and pushes what is in the way.
class Rigidbody : public Component {
  public:
    float mass = 1;            ///< kg
    float drag = 0;            ///< 1/s, slows the velocity
    float angularDrag = 0.05f; ///< 1/s, slows the spin
    bool useGravity = true;
    bool isKinematic = false;
    // World axes the body may not move along or turn about.
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    Vec3 centerOfMass;                ///< m, in the object's frame
    bool continuousCollision = false; ///< for fast small bodies that would pass through walls

    // Read after each step; writing them (or the setters) changes the body's motion.
    Vec3 velocity;         ///< m/s
    Vec3 angularVelocity;  ///< rad/s
    bool sleeping = false; ///< at rest and skipped by the solver; in a scene: starts asleep

    void setVelocity(Vec3 v);
    void setAngularVelocity(Vec3 w);
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    // Held where it is while kinematic; simulated again when switched back.
    void setKinematic(bool on);
    void wakeUp();
    void sleep();
    // Velocity of a world point moving with the body, m/s.
    Vec3 pointVelocity(Vec3 worldPoint) const;
    // Null until the body joined the world (at the next step or query after it was enabled).
    physics::BodyId id() const { return link.id; }

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Rigidbody>& b);

    // The physics module's bookkeeping: the body's handle and what it last gave or took from
    // the world, so that changes made by game code can be told from its own.
    struct Link {
        physics::BodyId id;
        bool joined = false; // enabled and known to the module
        uint64_t order = 0;  // joining order, for a stable order of the write-back
        bool failed = false; // refused by the world (logged); tried again when it joins again
        physics::Pose pose;  // the world's pose last written to the object
        uint32_t transformVersion = 0; // of the object when last written or read
        Vec3 velocity, angularVelocity;
        physics::Pose kinematicTarget;
        float mass = 0, drag = 0, angularDrag = 0;
        bool useGravity = true, isKinematic = false, continuousCollision = false;
        physics::Axes freezePosition, freezeRotation;
        Vec3 centerOfMass;
    };

  private:
    friend class PhysicsModule;
    Link link;
};

} // namespace lh
