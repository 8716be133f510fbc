/*
 * Builds, converts and interpolates rotations given in degrees. Results are renormalised or built
 * from a unit axis, because the inverse and vector rotation in the header assume unit length
 * without checking it. A zero axis or direction yields identity rather than NaN. Since q and -q
 * are the same rotation, comparison and interpolation work on the absolute dot product or flip one
 * operand first.
 */
#include "platform/math/Quat.h"

#include <cmath>

namespace lh {

// Stores the half angle: 90 degrees about up gives h = 45 degrees and the result (0, 0.707, 0,
// 0.707).
Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    if (n.sqrMagnitude() == 0) return identity();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
    Quat qx = angleAxis(d.x, Vec3::right());
    Quat qy = angleAxis(d.y, Vec3::up());
    Quat qz = angleAxis(d.z, Vec3::forward());
    // The rightmost factor turns a vector first. eulerAngles inverts exactly this order, so the
    // two must change together.
    return (qy * qx * qz).normalized();
}

Quat Quat::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

// The dot product is the cosine of half the angle between the rotations, so those less than about
// 0.16 degrees apart count as equal.
bool Quat::operator==(Quat o) const {
    return std::fabs(dot(*this, o)) > 1.0f - 1e-6f;
}

static float wrap360(float deg) {
    // fmod keeps the sign of its input: -30 stays -30 here and becomes 330 on the next line.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Adding 360 to a tiny negative value can round to exactly 360, which lies outside the range.
    if (r >= 360.0f) r -= 360.0f;
    // Round-off just below zero reads back as 0 rather than 359.99.
    if (r > 359.9999f) r = 0;
    return r;
}

Vec3 Quat::eulerAngles() const {
    // Rotation matrix of R = Ry * Rx * Rz; see Quat::euler.
    float m02 = 2 * (x * z + w * y);
    float m22 = 1 - 2 * (x * x + y * y);
    float m12 = 2 * (y * z - w * x);
    float m10 = 2 * (x * y + w * z);
    float m11 = 1 - 2 * (x * x + z * z);
    float m00 = 1 - 2 * (y * y + z * z);
    float m20 = 2 * (x * z - w * y);
    // Rounding can push the sine just past 1, where asin would return NaN.
    float sx = clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    // Near x = ±90 degrees the y and z turns share one axis and the terms used here vanish, so the
    // other branch gives the whole turn to y and sets z to 0.
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        ey = std::atan2(-m20, m00);
        ez = 0;
    }
    return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    if (a.sqrMagnitude() == 0 || b.sqrMagnitude() == 0) return identity();
    float d = dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: turn half way round any axis perpendicular to `from`.
        Vec3 axis = cross(Vec3::right(), a);
        // The first cross product vanishes when `from` lies along x.
        if (axis.sqrMagnitude() < 1e-6f) axis = cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = cross(a, b);
    // (a x b, 1 + a·b) points along the half-angle quaternion, so normalising is enough: at 90
    // degrees both parts have length 1 and become 0.707.
    return Quat{c.x, c.y, c.z, 1 + d}.normalized();
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return identity();
    Vec3 r = cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Up parallel to forward: any right will do.
        r = cross(std::fabs(f.y) < 0.99f ? Vec3::up() : Vec3::forward(), f);
    }
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Columns of the matrix are right, up, forward.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times a component that is large for that matrix, which keeps s
    // well away from zero. A positive trace means w exceeds 0.5; otherwise the largest diagonal
    // entry picks x, y or z.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat lerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    // Without the flip the blend would take the long way round.
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    return r.normalized();
}

Quat slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    float d = dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // As the angle nears zero so does sin(th), and the weights below would divide by it.
    if (d > 0.9995f) return lerp(a, b, t);
    float th = std::acos(clamp(d, -1.0f, 1.0f));
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

float angleBetween(Quat a, Quat b) {
    float d = std::fabs(dot(a, b));
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(clamp(d, 0.0f, 1.0f)) * kRad2Deg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    float a = angleBetween(from, to);
    // Also avoids dividing by zero below. With 90 degrees to go and maxDegrees 30, the slerp
    // factor is 1/3.
    if (a == 0) return to;
    return slerp(from, to, clamp01(maxDegrees / a));
}

} // namespace lh
