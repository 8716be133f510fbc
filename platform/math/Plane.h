#pragma once

#include "platform/math/Vec3.h"

namespace lh {

// A plane n·p + d = 0 with a unit normal n. A point is on its positive side when n·p + d > 0,
// strictly: a point on the plane is not.
struct Plane {
    Vec3 normal;
    float distance = 0;

    constexpr Plane() = default;
    // Through `point`, facing `direction` (normalised; a zero direction gives a zero normal).
    Plane(Vec3 direction, Vec3 point)
        : normal(direction.normalized()), distance(-dot(normal, point)) {}
    // Through three points, facing along (b - a) x (c - a).
    static Plane through(Vec3 a, Vec3 b, Vec3 c) { return Plane(cross(b - a, c - a), a); }

    constexpr float distanceTo(Vec3 p) const { return dot(normal, p) + distance; }
    constexpr bool getSide(Vec3 p) const { return distanceTo(p) > 0; }
};

} // namespace lh
