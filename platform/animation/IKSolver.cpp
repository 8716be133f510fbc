/*
 * Poses limbs and single bones by turning them in world space. The two-bone solver finds where the
 * middle joint must lie from the triangle of the two bone lengths and the target distance, then
 * turns the upper and the lower bone in that order. Degenerate input, such as a zero-length bone
 * or a target at the root, leaves the pose as it is.
 */
#include "platform/animation/IKSolver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace lh {

namespace {
constexpr float kTiny = 1e-6f;

// A unit vector at right angles to `u`.
Vec3 anyPerpendicular(Vec3 u) {
    // Crossing with up would shrink to nothing for a nearly vertical `u`, so right takes its place
    // there.
    Vec3 p = cross(u, std::fabs(u.y) < 0.9f ? Vec3::up() : Vec3::right());
    return p.normalized();
}
} // namespace

void solveTwoBone(SceneObject& upper, SceneObject& lower, SceneObject& end, Vec3 target,
                  Vec3 bendHint) {
    Vec3 a = upper.position(), b = lower.position(), c = end.position();
    float l1 = distance(a, b), l2 = distance(b, c);
    Vec3 toTarget = target - a;
    float d = toTarget.magnitude();
    if (l1 < kTiny || l2 < kTiny || d < kTiny) return;
    Vec3 u = toTarget / d;

    // The knee's (or elbow's) side of the line from the root to the end, as posed now.
    Vec3 reach = (c - a).normalized();
    Vec3 bend = (b - a) - reach * dot(b - a, reach);
    if (bend.sqrMagnitude() < 1e-8f * l1 * l1) bend = bendHint;
    Vec3 v = bend - u * dot(bend, u);
    v = v.sqrMagnitude() < 1e-12f ? anyPerpendicular(u) : v.normalized();

    // Keeps the distance to one the limb can span. The small addition keeps it above zero for
    // equal bones, as it is divided by next.
    float dc = std::clamp(d, std::fabs(l1 - l2) + kTiny, l1 + l2);
    // Law of cosines: lengths 3 and 4 at distance 5 give x = 1.8 along the line and h = 2.4 to its
    // side.
    float x = (l1 * l1 - l2 * l2 + dc * dc) / (2 * dc);
    float h = std::sqrt(std::max(0.0f, l1 * l1 - x * x));
    Vec3 knee = a + u * x + v * h;
    Vec3 endGoal = a + u * dc;

    Quat r1 = Quat::fromToRotation(b - a, knee - a);
    upper.setRotation((r1 * upper.rotation()).normalized());
    // Read again because turning the upper bone has moved both joints.
    Vec3 b2 = lower.position(), c2 = end.position();
    Quat r2 = Quat::fromToRotation(c2 - b2, endGoal - b2);
    lower.setRotation((r2 * lower.rotation()).normalized());
}

void turnTowards(SceneObject& bone, Vec3 faceLocal, Vec3 target, float weight, float maxDegrees) {
    if (weight <= 0) return;
    Vec3 face = (bone.rotation() * faceLocal).normalized();
    Vec3 dir = (target - bone.position()).normalized();
    if (face.sqrMagnitude() < 0.5f || dir.sqrMagnitude() < 0.5f) return;
    float angle = std::acos(std::clamp(dot(face, dir), -1.0f, 1.0f)) * kRad2Deg;
    if (angle < 1e-4f) return;
    Quat full = Quat::fromToRotation(face, dir);
    // At 90 degrees with a limit of 60 and weight 0.5, the share is a third, a turn of 30 degrees.
    float share = std::min(angle, std::max(0.0f, maxDegrees)) / angle * std::min(weight, 1.0f);
    Quat r = slerp(Quat::identity(), full, share);
    bone.setRotation((r * bone.rotation()).normalized());
}

} // namespace lh
