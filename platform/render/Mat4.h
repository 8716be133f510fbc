#pragma once

#include <cmath>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace lh {

// A 4x4 matrix, column-major as OpenGL reads it: m[column * 4 + row]. Clip space is OpenGL's
// (x right, y up, depth -1 near to 1 far) seen from the engine's left-handed space (z forward).
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k)
                    s += at(rr, k) * o.at(k, c);
                r.at(rr, c) = s;
            }
        return r;
    }
    Vec3 transformPoint(Vec3 p) const {
        float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
        float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
        float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
        float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
        return w != 0 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
    }

    // Scale, then rotation, then translation.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s) {
        Mat4 o;
        Vec3 cols[3] = {r * Vec3{s.x, 0, 0}, r * Vec3{0, s.y, 0}, r * Vec3{0, 0, s.z}};
        for (int c = 0; c < 3; ++c) {
            o.at(0, c) = cols[c].x;
            o.at(1, c) = cols[c].y;
            o.at(2, c) = cols[c].z;
        }
        o.at(0, 3) = t.x;
        o.at(1, 3) = t.y;
        o.at(2, 3) = t.z;
        return o;
    }
    // World to view for an eye at `eye` turned by `r` (it looks along r's forward).
    static Mat4 view(Vec3 eye, Quat r) {
        Quat inv = r.inverse();
        Vec3 t = inv * (-eye);
        return trs(t, inv, Vec3::one());
    }
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
        Mat4 o;
        float f = 1.0f / std::tan(fovYDegrees * 3.14159265f / 360.0f);
        o.at(0, 0) = f / aspect;
        o.at(1, 1) = f;
        o.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
        o.at(2, 3) = -2 * farZ * nearZ / (farZ - nearZ);
        o.at(3, 2) = 1;
        o.at(3, 3) = 0;
        return o;
    }
    static Mat4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
        Mat4 o;
        o.at(0, 0) = 2 / (right - left);
        o.at(1, 1) = 2 / (top - bottom);
        o.at(2, 2) = 2 / (farZ - nearZ);
        o.at(0, 3) = -(right + left) / (right - left);
        o.at(1, 3) = -(top + bottom) / (top - bottom);
        o.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
        return o;
    }
};

} // namespace lh
