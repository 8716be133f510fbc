#pragma once

#include <algorithm>

#include "platform/math/Vec3.h"

namespace lh {

// An axis-aligned box by centre and extents (half its size).
struct Bounds {
    Vec3 center;
    Vec3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(Vec3 c, Vec3 size) : center(c), extents(size * 0.5f) {}
    static constexpr Bounds minMax(Vec3 lo, Vec3 hi) { return Bounds((lo + hi) * 0.5f, hi - lo); }

    constexpr Vec3 min() const { return center - extents; }
    constexpr Vec3 max() const { return center + extents; }
    constexpr Vec3 size() const { return extents * 2.0f; }

    // Grows to take in `p`.
    void encapsulate(Vec3 p) {
        Vec3 lo = min(), hi = max();
        *this = minMax({std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)},
                       {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)});
    }
    // Grows by `amount` in size on every axis, half of it on each side.
    constexpr void expand(float amount) { extents += Vec3::one() * (amount * 0.5f); }
};

} // namespace lh
