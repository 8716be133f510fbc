#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/vehicle_package/VehicleSettings.h"

namespace lh {

class DrivingControls;
class Rigidbody;
class WheelCollider;

// Drives the Rigidbody on its object through its WheelColliders, from the on-screen controls
// and the named inputs "Vertical" (throttle, negative reverses), "Horizontal" (steering) and
// "Brake". Disabled, it reads no input and holds the vehicle; with the engine off there is no
// drive and the brakes hold it once it stops.
class VehicleController : public Component {
  public:
    VehicleSettings settings;
    std::vector<Ref<WheelCollider>> steeringWheels;
    std::vector<Ref<WheelCollider>> drivenWheels;
    Ref<DrivingControls> controls; ///< unset: the scene's first DrivingControls
    bool engineRunning = false;
    // The player's steering sensitivity: how fast every vehicle's wheels turn, times its own
    // steerSpeed. Class-wide and not a scene's field: the window's settings set it.
    static inline float steeringSensitivity = 1;

    // Read-outs of the last step.
    float speed = 0;    ///< m/s along the heading, negative in reverse
    float throttle = 0; ///< -1..1 as applied
    float brake = 0;    ///< 0..1 as applied
    float steer = 0;    ///< -1..1 as read

    void StartEngine();
    void StopEngine();
    float speedKmh() const { return speed * 3.6f; }

    void start() override;
    void fixedUpdate() override;
    void onDisable() override;

    static void reflect(TypeBuilder<VehicleController>& b);

  private:
    void readInputs(float& throttleIn, float& brakeIn, float& steerIn) const;
    void hold(float brakeTorque);

    Ref<Rigidbody> body_;
    std::vector<Ref<WheelCollider>> wheels_; // every wheel below, all braked
    float steerAngle_ = 0;                   // degrees, as turned so far
};

} // namespace lh
