#pragma once

#include <array>

#include "platform/math/Quat.h"

namespace lh {

class SceneObject;

// A vehicle's outline on the ground: a rectangle in the vehicle's own frame (x right, z forward).
struct Footprint {
    Vec3 origin;
    Quat rotation;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0; ///< m, in the vehicle's frame

    // The union of the solid boxes on the vehicle and its descendants; empty (all zero) if none.
    static Footprint of(const SceneObject& vehicle);
    bool empty() const { return minX >= maxX || minZ >= maxZ; }
};

// The named inputs that walk a character along a world direction: "Horizontal" and "Vertical"
// read relative to the camera's yaw, the way the character reads them.
struct MoveAxes {
    float horizontal = 0;
    float vertical = 0;
};

// The axes for `direction` seen from a camera of rotation `camera`, the larger one `magnitude`
// (a magnitude of 0.5 survives an input system that adds the stick's copy of the axis and clamps
// to 1 with its direction unchanged). Zero for a zero horizontal direction.
MoveAxes cameraRelativeAxes(Vec3 direction, Quat camera, float magnitude = 0.5f);

// A walk on level ground from a start to a goal that keeps a margin around one footprint: the
// straight line when it is clear, otherwise the shorter way round the footprint's corners.
// Fixed capacity: planning and following never allocate.
class WalkRoute {
  public:
    static constexpr int kMaxPoints = 8; // a way out, four corners, a way in, the goal

    void plan(Vec3 from, Vec3 goal, const Footprint& obstacle, float margin);
    void clear() { count_ = 0, next_ = 0; }

    // The horizontal direction to walk in from `at` (not normalised), passing each waypoint once
    // within `reach`; zero with no route.
    Vec3 steer(Vec3 at, float reach);

    int count() const { return count_; }
    Vec3 point(int i) const { return points_[size_t(i)]; }
    int nextIndex() const { return next_; }

  private:
    std::array<Vec3, kMaxPoints> points_{};
    int count_ = 0;
    int next_ = 0;
};

} // namespace lh
