#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsServer.h"

namespace lh {

class Rigidbody;

// Joins the Rigidbody on its object to `connectedBody` at the object's origin (plus `anchor`),
// as the two stand when both first are in the world. Axes are in the object's frame. Bodies
// of one chain of joints do not collide with each other.
class Joint : public Component {
  public:
    enum class Type { ConeTwist, Hinge };

    Ref<Rigidbody> connectedBody;
    Type jointType = Type::ConeTwist;
    Vec3 anchor;             ///< m, object space
    Vec3 axis{1, 0, 0};      ///< twist axis (cone twist) or turning axis (hinge)
    Vec3 swingAxis{0, 1, 0}; ///< across `axis`: swing 1 turns about it; a hinge's zero
    float twistLimit = 20;   ///< deg either way (cone twist)
    float swingLimit1 = 30;  ///< deg either way about swingAxis (cone twist)
    float swingLimit2 = 30;  ///< deg either way about axis x swingAxis (cone twist)
    float swingCentre = 0;   ///< deg the swing about swingAxis is centred on (cone twist)
    float lowerLimit = 0;    ///< deg about axis from the pose it was made in (hinge)
    float upperLimit = 90;   ///< deg (hinge)
    float friction = 0;      ///< N·m resisting the turn

    // Null until both bodies are in the world and the joint is made (at the next physics step).
    physics::JointId id() const { return id_; }
    // How far the two sides have come apart at the pivot, m; 0 while the joint is not made.
    float separation() const;

    void fixedUpdate() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Joint>& b);

  private:
    void build();
    physics::JointId id_;
    bool failed_ = false; // refused by the world (logged once)
};

} // namespace lh
