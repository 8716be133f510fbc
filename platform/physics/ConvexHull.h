#pragma once

#include <vector>

#include "platform/math/Vec3.h"

namespace lh {

// The corners of the convex hull of `points`, in a fixed order for the same input: what a convex
// mesh collider needs and no more. Empty when the points span no volume (fewer than four, or all
// on one plane within `flat` metres).
std::vector<Vec3> convexHull(const std::vector<Vec3>& points, float flat = 1e-4f);

} // namespace lh
