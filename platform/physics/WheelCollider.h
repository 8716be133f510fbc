#pragma once

#include "platform/core/Component.h"
#include "platform/physics/PhysicsServer.h"

namespace lh {

class Rigidbody;

// A raycast wheel of the Rigidbody on its object or a parent. The object's position (plus
// center) is the top of the suspension; the wheel hangs suspensionDistance below it along the
// object's down, rolls about the object's right axis and steers about its up axis. The shape
// values are read when the wheel joins the world; torques and steering at every step.
class WheelCollider : public Component {
  public:
    Vec3 center;                      ///< m, object space
    float radius = 0.5f;              ///< m
    float suspensionDistance = 0.6f;  ///< m, suspension top to wheel centre, fully extended
    float suspensionTravel = 0.3f;    ///< m the wheel can rise from full extension
    float spring = 150000;            ///< N/m
    float damper = 11000;             ///< N·s/m
    float forwardFriction = 1;        ///< grip along the tread, times the load
    float sidewaysFriction = 1;       ///< grip across the tread, times the load
    float rollingResistance = 0.012f; ///< fraction of the load
    Ref<SceneObject> visual;          ///< the tyre model, placed at the wheel's pose each step

    // Inputs, applied at every step.
    float motorTorque = 0; ///< N·m, positive drives forward
    float brakeTorque = 0; ///< N·m, >= 0
    float steerAngle = 0;  ///< degrees, positive turns right

    // Read after each step.
    bool isGrounded = false;
    float rpm = 0;
    float load = 0;         ///< N on the suspension
    float forwardSpeed = 0; ///< m/s of the tyre over the ground along its heading
    physics::Pose pose;     ///< world pose of the wheel centre, steer and spin included
    Vec3 groundPoint;       ///< world contact point while grounded
    Vec3 groundNormal;      ///< world ground normal while grounded

    Rigidbody* attachedRigidbody() const { return link.body; }
    physics::WheelId id() const { return link.id; }

    // The first problem with the wheel's values as "<field>: <problem>", or empty.
    std::string problem() const;
    // The wheel for the world, its suspension top at `mount` in the body's frame.
    physics::WheelDesc describe(const physics::Pose& mount) const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<WheelCollider>& b);

    struct Link {
        physics::WheelId id;
        Rigidbody* body = nullptr;
        bool joined = false;
        bool failed = false;
    };

  private:
    friend class PhysicsModule;
    Link link;
};

} // namespace lh
