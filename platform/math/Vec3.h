#pragma once

#include <cmath>

namespace lh {

// Left-handed: x right, y up, z forward.
struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr Vec3& operator*=(float s) { return *this = *this * s; }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vec3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }

    // Approximate equality: squared distance below 1e-10.
    constexpr bool operator==(Vec3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
    constexpr bool operator!=(Vec3 o) const { return !(*this == o); }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
// Points ordered by x, then y, then z: for sorting, and for taking the two ends of an edge in
// the same order whichever way round they come.
constexpr bool lexLess(Vec3 a, Vec3 b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).magnitude();
}
// A position field counts as unset when it equals the zero vector.
constexpr bool isUnset(Vec3 v) {
    return v == Vec3::zero();
}

constexpr float clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}
constexpr float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * clamp01(t);
}
constexpr float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

// Interpolation of angles in degrees along the shorter arc; the result is not wrapped.
inline float angleLerp(float a, float b, float t) {
    float d = (b - a) - std::floor((b - a) / 360.0f) * 360.0f;
    d = clamp(d, 0.0f, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return a + d * clamp01(t);
}

// Signed smallest difference b - a in degrees, in (-180, 180].
inline float deltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

inline float moveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
inline Vec3 moveTowards(Vec3 cur, Vec3 target, float maxDelta) {
    Vec3 d = target - cur;
    float m = d.magnitude();
    if (m <= maxDelta || m == 0) return target;
    return cur + d / m * maxDelta;
}
inline Vec3 projectOnPlane(Vec3 v, Vec3 normal) {
    float s = normal.sqrMagnitude();
    if (s < 1e-12f) return v;
    return v - normal * (dot(v, normal) / s);
}
// Unsigned angle between two directions, degrees.
inline float angleBetween(Vec3 a, Vec3 b) {
    float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (d < 1e-15f) return 0;
    return std::acos(clamp(dot(a, b) / d, -1.0f, 1.0f)) * 57.29577951308232f;
}

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

} // namespace lh
