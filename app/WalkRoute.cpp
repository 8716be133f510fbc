/*
 * Plans a walk on the ground round a vehicle's box colliders and steers along it. Footprint::of
 * measures the boxes as one rectangle in the vehicle's own frame, where plan can treat the sides
 * as axis-aligned before turning its points back to world space. steer then follows the points
 * that the latest plan stored, and cameraRelativeAxes can turn such a direction into stick axes.
 */
#include "app/WalkRoute.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace lh {

namespace {

struct P {
    float x, z;
};

P local2(const Footprint& f, Vec3 world) {
    Vec3 l = f.rotation.inverse() * (world - f.origin);
    return {l.x, l.z};
}

float length(P a, P b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

struct Rect {
    float minX, maxX, minZ, maxZ;
};

// Whether the segment a-b passes through the rectangle's interior (Liang-Barsky clipping).
bool crosses(P a, P b, const Rect& r) {
    // t0 to t1 is the stretch of the segment within the sides tested so far, as fractions of its
    // length. From x = -2 to 2 through a rectangle spanning -1 to 1, it shrinks to 0.25 to 0.75.
    float t0 = 0, t1 = 1;
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float p[4] = {-dx, dx, -dz, dz};
    const float q[4] = {a.x - r.minX, r.maxX - a.x, a.z - r.minZ, r.maxZ - a.z};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] <= 0) return false; // parallel to this side and outside it
            continue;
        }
        float t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Equality counts as a miss, so merely touching a corner is not crossing.
        if (t0 >= t1) return false;
    }
    return true;
}

// An inactive object hides its whole subtree. Triggers, disabled colliders and shapes other than
// boxes add nothing.
void addBoxes(const SceneObject& o, Footprint& f, bool& any) {
    if (!o.activeInHierarchy()) return;
    for (auto& c : o.components()) {
        auto* col = dynamic_cast<const Collider*>(c.get());
        if (!col || !col->enabled() || col->isTrigger || col->shape != Collider::Shape::Box)
            continue;
        const Vec3 h = col->size * 0.5f;
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                Vec3 world = o.transformPoint(col->center + Vec3{sx * h.x, 0, sz * h.z});
                P l = local2(f, world);
                // The first corner sets both ends of each range, so the bounds f came with never
                // widen the result.
                if (!any) {
                    f.minX = f.maxX = l.x;
                    f.minZ = f.maxZ = l.z;
                    any = true;
                }
                f.minX = std::min(f.minX, l.x), f.maxX = std::max(f.maxX, l.x);
                f.minZ = std::min(f.minZ, l.z), f.maxZ = std::max(f.maxZ, l.z);
            }
    }
    for (const SceneObject* c : o.children())
        addBoxes(*c, f, any);
}

} // namespace

Footprint Footprint::of(const SceneObject& vehicle) {
    Footprint f;
    // The origin and rotation must be set before addBoxes, which measures every corner against
    // them.
    f.origin = vehicle.position();
    f.rotation = vehicle.rotation();
    bool any = false;
    addBoxes(vehicle, f, any);
    return f;
}

MoveAxes cameraRelativeAxes(Vec3 direction, Quat camera, float magnitude) {
    Vec3 d{direction.x, 0, direction.z};
    if (d.sqrMagnitude() < 1e-12f) return {};
    // The camera's yaw alone, as the character takes it.
    Quat yaw{0, camera.y, 0, camera.w};
    // With y and w both near zero there is no yaw to normalize, so identity stands in.
    yaw = yaw.y * yaw.y + yaw.w * yaw.w < 1e-12f ? Quat::identity() : yaw.normalized();
    float v = dot(d, yaw.forward()), h = dot(d, yaw.right());
    // The larger axis gets the full magnitude, not the vector's length: parts 3 and 4 with
    // magnitude 1 become 0.75 and 1.
    float larger = std::max(std::abs(h), std::abs(v));
    return {h / larger * magnitude, v / larger * magnitude};
}

// Replaces any earlier route. Every point takes the height of `from`. points_ needs room for
// seven: the way out, up to four corners, the way in and the goal.
void WalkRoute::plan(Vec3 from, Vec3 goal, const Footprint& f, float margin) {
    count_ = 0;
    next_ = 0;
    auto add = [&](Vec3 p) { points_[size_t(count_++)] = Vec3{p.x, from.y, p.z}; };
    if (f.empty()) return add(goal);

    const Rect outer{f.minX - margin, f.maxX + margin, f.minZ - margin, f.maxZ + margin};
    // The corners lie on the outer rectangle; a leg along its side must not count as crossing.
    constexpr float kSlack = 1e-3f;
    const Rect inner{outer.minX + kSlack, outer.maxX - kSlack, outer.minZ + kSlack,
                     outer.maxZ - kSlack};
    auto world = [&](P p) { return f.origin + f.rotation * Vec3{p.x, 0, p.z}; };
    // A point within the margin is left, or reached, square to the nearest side.
    auto pushOut = [&](P p) {
        if (p.x <= inner.minX || p.x >= inner.maxX || p.z <= inner.minZ || p.z >= inner.maxZ)
            return p;
        // The distances follow the order that `side` selects by. With outer x from -2 to 2 and z
        // from -3 to 3, the point (1.5, 0) has 3.5, 0.5, 3 and 3, so it moves to (2, 0).
        const float d[4] = {p.x - outer.minX, outer.maxX - p.x, p.z - outer.minZ, outer.maxZ - p.z};
        int side = int(std::min_element(d, d + 4) - d);
        return side == 0   ? P{outer.minX, p.z}
               : side == 1 ? P{outer.maxX, p.z}
               : side == 2 ? P{p.x, outer.minZ}
                           : P{p.x, outer.maxZ};
    };
    const P start = local2(f, from), end = local2(f, goal);
    const P s = pushOut(start), g = pushOut(end);
    // pushOut returns an outside point unchanged, so exact comparison tells whether it moved.
    if (s.x != start.x || s.z != start.z) add(world(s));

    if (crosses(s, g, inner)) {
        // Corners in order round the rectangle; the shortest way from one seen from the start
        // to one seen from the goal.
        const P c[4] = {{outer.minX, outer.minZ},
                        {outer.maxX, outer.minZ},
                        {outer.maxX, outer.maxZ},
                        {outer.minX, outer.maxZ}};
        float best = INFINITY;
        int first = -1, last = -1, way = 1;
        for (int i = 0; i < 4; ++i) {
            if (crosses(s, c[i], inner)) continue;
            for (int j = 0; j < 4; ++j) {
                if (crosses(c[j], g, inner)) continue;
                // A step of 3 modulo 4 is one corner back: from 0 to 2, step 1 passes corner 1 and
                // step 3 passes corner 3.
                for (int step : {1, 3}) { // one way round, then the other
                    float len = length(s, c[i]) + length(c[j], g);
                    for (int k = i; k != j; k = (k + step) % 4)
                        len += length(c[k], c[(k + step) % 4]);
                    // Ways of nearly equal length keep the first one found, so rounding does not
                    // decide between them.
                    if (len < best - 1e-4f) best = len, first = i, last = j, way = step;
                }
            }
        }
        // Starting at -1, when no corner was found, skips the loop.
        for (int k = first; k >= 0; k = (k + way) % 4) {
            add(world(c[k]));
            if (k == last) break;
        }
    }
    if (g.x != end.x || g.z != end.z) add(world(g));
    add(goal);
}

// Returns the flat offset to the current point, not a unit vector, or zero without a route. next_
// only moves forward, and one call may pass several points within reach. The last point is never
// passed, so the offset shrinks towards zero at the goal.
Vec3 WalkRoute::steer(Vec3 at, float reach) {
    if (count_ == 0) return Vec3::zero();
    auto flat = [](Vec3 v) { return Vec3{v.x, 0, v.z}; };
    while (next_ < count_ - 1 && flat(points_[size_t(next_)] - at).magnitude() < reach)
        ++next_;
    return flat(points_[size_t(next_)] - at);
}

} // namespace lh
