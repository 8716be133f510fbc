#pragma once

#include <vector>

#include "platform/math/Vec3.h"

namespace lh {

class SceneObject;
class VehicleController;

// The named inputs a driver gives to keep a vehicle on a route: "Horizontal" and "Vertical".
struct DriveInputs {
    float horizontal = 0; ///< -1..1, steering
    float vertical = 0;   ///< -1..1, throttle; negative brakes while moving forward
};

// Drives along a line of points as a careful driver does: aims at a point a little ahead on
// the line (further at speed), steers the angle that arc needs, and keeps to a speed the bends
// ahead allow, braking for them in time. Following never allocates.
class RouteFollower {
  public:
    float cruiseSpeed = 16;     ///< m/s on straights
    float lateralAccel = 2;     ///< m/s² taken in bends
    float braking = 2;          ///< m/s² of deceleration planned for
    float lookAhead = 6;        ///< m aimed ahead at rest
    float lookAheadTime = 0.6f; ///< s of travel added to the aim

    // Starts again from the nearest point of the whole line (another vehicle, or a teleport).
    void reset() { segment_ = -1; }

    DriveInputs drive(const std::vector<Vec3>& points, const SceneObject& vehicle,
                      const VehicleController& controller);

    int segment() const { return segment_; }
    float targetSpeed() const { return target_; }

  private:
    int segment_ = -1; // the segment the vehicle is on
    float along_ = 0;  // m from the segment's start
    float target_ = 0;
};

// Distance from the front axle to the middle of the axles behind it, in the vehicle's frame.
float wheelbase(const VehicleController& controller);

} // namespace lh
