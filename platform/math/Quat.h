#pragma once

#include "platform/math/Vec3.h"

namespace lh {

// Unit quaternion. Euler angles are degrees applied z first, then x, then y; a positive x
// rotation tilts forward downwards.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {0, 0, 0, 1}; }

    static Quat angleAxis(float degrees, Vec3 axis);
    static Quat euler(Vec3 degrees);
    static Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }
    // Shortest-arc rotation turning direction `from` onto `to`.
    static Quat fromToRotation(Vec3 from, Vec3 to);
    // Rotation whose forward is `forward` and whose up lies in the plane of forward and `up`.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

    // Each angle in [0, 360).
    Vec3 eulerAngles() const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;

    Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(Vec3 v) const {
        // v + 2w(q x v) + 2 q x (q x v)
        Vec3 q{x, y, z};
        Vec3 t = cross(q, v) * 2.0f;
        return v + t * w + cross(q, t);
    }
    // Same rotation (q and -q are equal).
    bool operator==(Quat o) const;
    bool operator!=(Quat o) const { return !(*this == o); }

    Vec3 forward() const { return *this * Vec3::forward(); }
    Vec3 up() const { return *this * Vec3::up(); }
    Vec3 right() const { return *this * Vec3::right(); }
};

inline float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Normalised linear interpolation, factor clamped to [0, 1].
Quat lerp(Quat a, Quat b, float t);
// Spherical interpolation, factor clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
// Angle in degrees between two rotations.
float angleBetween(Quat a, Quat b);
Quat rotateTowards(Quat from, Quat to, float maxDegrees);

} // namespace lh
