#include "app/RouteFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/WheelCollider.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {

namespace {

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// The point of segment i nearest to p, as a fraction along it.
float project(const std::vector<Vec3>& pts, int i, Vec3 p, float& dist2) {
    Vec3 a = flat(pts[size_t(i)]), b = flat(pts[size_t(i) + 1]), d = b - a;
    float ll = d.sqrMagnitude();
    float t = ll > 0 ? clamp01(dot(flat(p) - a, d) / ll) : 0;
    dist2 = (a + d * t - flat(p)).sqrMagnitude();
    return t;
}

// The turn at point i, in radians, from the segment before it to the one after.
float turnAt(const std::vector<Vec3>& pts, size_t i) {
    Vec3 u = flat(pts[i] - pts[i - 1]), v = flat(pts[i + 1] - pts[i]);
    float cross = u.z * v.x - u.x * v.z, d = dot(u, v);
    return std::fabs(std::atan2(cross, d));
}

} // namespace

float wheelbase(const VehicleController& c) {
    float front = 0, rear = 0;
    int nf = 0, nr = 0;
    for (auto& w : c.steeringWheels)
        if (w) front += w->object().localPosition().z, ++nf;
    for (auto& w : c.drivenWheels)
        if (w && std::find(c.steeringWheels.begin(), c.steeringWheels.end(), w) ==
                     c.steeringWheels.end())
            rear += w->object().localPosition().z, ++nr;
    if (nf == 0 || nr == 0) return 3;
    return std::max(front / float(nf) - rear / float(nr), 1.0f);
}

DriveInputs RouteFollower::drive(const std::vector<Vec3>& pts, const SceneObject& vehicle,
                                 const VehicleController& controller) {
    const int n = int(pts.size());
    if (n < 2) return {};
    const Vec3 at = vehicle.position();
    // Where along the line: near the last place, or anywhere after a reset.
    int from = segment_ < 0 ? 0 : std::max(segment_ - 2, 0);
    int to = segment_ < 0 ? n - 2 : std::min(segment_ + 12, n - 2);
    float best = INFINITY;
    for (int i = from; i <= to; ++i) {
        float d2;
        float t = project(pts, i, at, d2);
        if (d2 < best - 1e-6f) {
            best = d2;
            segment_ = i;
            along_ = t * distance(flat(pts[size_t(i)]), flat(pts[size_t(i) + 1]));
        }
    }
    const float speed = controller.speed;
    const VehicleSettings& s = controller.settings;

    // The aim: lookahead metres on along the line.
    float reach = lookAhead + lookAheadTime * std::max(speed, 0.0f);
    int i = segment_;
    float left = reach + along_;
    Vec3 aim = pts[size_t(n - 1)];
    for (; i < n - 1; ++i) {
        float len = distance(flat(pts[size_t(i)]), flat(pts[size_t(i) + 1]));
        if (left <= len) {
            aim = lerp(pts[size_t(i)], pts[size_t(i) + 1], len > 0 ? left / len : 0);
            break;
        }
        left -= len;
    }
    Vec3 local = vehicle.inverseTransformPoint(aim);
    float ahead = std::hypot(local.x, local.z);
    DriveInputs out;
    if (ahead > 0.1f) {
        // Pure pursuit: the arc through the aim needs this front-wheel angle.
        float alpha = std::atan2(local.x, local.z);
        float angle =
            std::atan(2 * wheelbase(controller) * std::sin(alpha) / ahead) * float(kRad2Deg);
        float lock = lerp(s.maxSteerAngle, s.highSpeedSteerAngle, std::fabs(speed) / s.topSpeed);
        out.horizontal = clamp(angle / std::max(lock, 1.0f), -1, 1);
    }

    // The speed the bends ahead allow, each reached after braking for it.
    float limit = std::min(cruiseSpeed, s.topSpeed - s.governorRange);
    float scan = 20 + speed * speed / (2 * braking);
    float gone = -along_;
    for (int k = segment_ + 1; k < n - 1 && gone < scan; ++k) {
        float before = distance(flat(pts[size_t(k - 1)]), flat(pts[size_t(k)]));
        float after = distance(flat(pts[size_t(k)]), flat(pts[size_t(k) + 1]));
        gone += before;
        float turn = turnAt(pts, size_t(k));
        if (turn < 1e-4f) continue;
        float radius = 0.5f * (before + after) / turn;
        float v = std::sqrt(lateralAccel * radius);
        limit = std::min(limit, std::sqrt(v * v + 2 * braking * std::max(gone, 0.0f)));
    }
    // Slow to a crawl at the end of the line, when it is in sight.
    float toEnd = -along_;
    for (int k = segment_; k < n - 1 && toEnd < scan; ++k)
        toEnd += distance(flat(pts[size_t(k)]), flat(pts[size_t(k) + 1]));
    if (toEnd < scan) limit = std::min(limit, std::sqrt(4 + 2 * braking * std::max(toEnd, 0.0f)));
    target_ = limit;
    if (speed < limit)
        out.vertical = 1;
    else if (speed > limit + 1)
        out.vertical = -clamp((speed - limit) / 4, 0.2f, 1);
    return out;
}

} // namespace lh
