/*
 * Reduces a cloud of points to its hull's corners with Bullet's hull computer. The volume test
 * runs on the input and again on the result.
 */
#include "platform/physics/ConvexHull.h"

#include <LinearMath/btConvexHullComputer.h>
#include <algorithm>
#include <cmath>

namespace lh {

namespace {

// Whether some point lies `flat` or more off the plane of the widest triangle the points give.
bool spansVolume(const std::vector<Vec3>& p, float flat) {
    if (p.size() < 4) return false;
    // Grown greedily from the first point: b is the farthest from it, c the point making the
    // largest triangle on that edge.
    Vec3 a = p[0], b = p[0];
    for (Vec3 q : p)
        if ((q - a).sqrMagnitude() > (b - a).sqrMagnitude()) b = q;
    Vec3 c = a;
    float best = 0;
    for (Vec3 q : p)
        if (float s = cross(b - a, q - a).sqrMagnitude(); s > best) best = s, c = q;
    Vec3 n = cross(b - a, c - a).normalized();
    if (n == Vec3::zero()) return false;
    for (Vec3 q : p)
        if (std::fabs(dot(q - a, n)) >= flat) return true;
    return false;
}

} // namespace

std::vector<Vec3> convexHull(const std::vector<Vec3>& points, float flat) {
    if (!spansVolume(points, flat)) return {};
    btConvexHullComputer hull;
    // The two zeros ask Bullet for no shrinking, so corners stay on the hull. points[0] exists
    // because the test above needs four points.
    hull.compute(&points[0].x, int(sizeof(Vec3)), int(points.size()), 0, 0);
    std::vector<Vec3> out;
    out.reserve(size_t(hull.vertices.size()));
    for (int i = 0; i < hull.vertices.size(); ++i) {
        const btVector3& v = hull.vertices[i];
        out.push_back({float(v.x()), float(v.y()), float(v.z())});
    }
    std::sort(out.begin(), out.end(), lexLess);
    if (!spansVolume(out, flat)) return {};
    return out;
}

} // namespace lh
