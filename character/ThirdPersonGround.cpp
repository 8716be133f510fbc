#include "character/ThirdPersonController.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

// The character's contact with the terrain: the ground box, the wall ray, the slope slide, and
// the two step rules (snap down onto lower ground ahead, climb onto a step).

namespace lh {

namespace {

constexpr float kSlopeRayLift = 0.3f;   // m above the feet where the slope ray starts
constexpr float kSlopeRayLength = 1;    // m
constexpr float kMaxWalkableAngle = 45; // deg; steeper ground slides
// Round-off of a slope's normal must not make an exact 45 degree ramp slide.
constexpr float kAngleSlack = 0.001f; // deg
// How far below the feet the slope ray's hit may lie and still count as standing on it: the
// capsule's round bottom touches a 45 degree slope about 0.12 m above the point under its axis.
constexpr float kFootContactSlack = 0.2f; // m

float frameTime() {
    return engine().time.deltaTime();
}

} // namespace

void ThirdPersonController::GroundCheck() {
    SceneObject& me = object();
    Vec3 centre = me.position() + me.up() * GroundCheckHeighOfsset;
    Vec3 half{GroundCheckRadious, GroundCheckSize, GroundCheckRadious};
    size_t n = Physics::overlapBox(centre, half, me.rotation(), WhatIsGround.bits, overlaps_);
    IsGrounded = n > 0 && !IsJumping;
}

void ThirdPersonController::WallCheck() {
    SceneObject& me = object();
    RaycastHit hit;
    if (Physics::raycast(me.position() + me.up() * 1, DirectionTransform->forward(), 0.6f,
                         WhatIsGround.bits, hit)) {
        WallInFront = true;
        VelocityMultiplier = lerp(VelocityMultiplier, 0, 5 * frameTime());
    } else {
        WallInFront = false;
    }
}

void ThirdPersonController::SlopeSlide() {
    SceneObject& me = object();
    RaycastHit hit;
    onWalkableGround_ = false;
    if (!Physics::raycast(me.position() + me.up() * kSlopeRayLift, -me.up(), kSlopeRayLength,
                          WhatIsGround.bits, hit))
        return;
    GroundAngle = angleBetween(Vec3::up(), hit.normal);
    if (GroundAngle > kMaxWalkableAngle + kAngleSlack) {
        if (!IsSliding) {
            SlidingVelocity = 0;
            IsSliding = true;
        } else {
            SlidingVelocity += Physics::gravity().y * frameTime();
            Vec3 v = rb->velocity;
            rb->setVelocity({v.x, SlidingVelocity, v.z});
        }
    } else {
        IsSliding = false;
        onWalkableGround_ = hit.distance <= kSlopeRayLift + kFootContactSlack;
        groundNormal_ = hit.normal.normalized();
    }
}

void ThirdPersonController::driveVelocity(Vec3 planar) {
    SceneObject& me = object();
    Vec3 v = planar + me.up() * rb->velocity.y;
    if (onWalkableGround_ && !IsJumping && !AdjustHeight && groundNormal_.y > 0.1f) {
        // Along the ground: down a ramp without leaving it, over a crest without taking off;
        // a fall onto the ground keeps its speed.
        Vec3 n = groundNormal_;
        v.y = std::min(v.y, -(n.x * v.x + n.z * v.z) / n.y);
        Vec3 g = Physics::gravity();
        rb->addForce(-(g - n * dot(g, n)), ForceMode::Acceleration);
    }
    rb->setVelocity(v);
}

void ThirdPersonController::StepCorrect() {
    SceneObject& me = object();
    const Vec3 up = me.up();
    const Vec3 ahead = DirectionTransform->forward();
    if (IsGrounded && IsMoving && EnableStepCorrection) {
        // Snap down onto lower ground ahead.
        Vec3 pos = me.position();
        RaycastHit hit;
        if (Physics::raycast(pos + up * 1.5f + ahead * 0.3f, -up, 2, WhatIsGround.bits, hit) &&
            hit.point.y + 0.05f < pos.y)
            rb->addForce({0, -10, 0}, ForceMode::Impulse);
        // Step detection.
        if (Physics::raycast(pos + up * FootstepHeight + ahead * ForwardStepOffset, -up,
                             FootstepHeight - StepHeight, WhatIsGround.bits, hit)) {
            Step_Hit.point = hit.point;
            Step_Hit.normal = hit.normal;
            Step_Hit.collider = hit.collider;
            bool above = hit.point.y > pos.y + 0.03f;
            if (!AdjustHeight && above)
                AdjustHeight = true;
            else if (AdjustHeight && !above)
                AdjustHeight = false; // the feet are up there
        } else if (AdjustHeight) {
            AdjustHeight = false; // the step is gone from ahead
        }
    }
    if (!AdjustHeight) return;
    if (isUnset(Step_Hit.point)) return;
    if (IsGrounded) {
        Vec3 pos = me.position();
        me.setPosition(lerp(pos, Step_Hit.point + up * ForwardStepOffset,
                            VelocityMultiplier * 3 * frameTime()));
        // The climb sets the height: no fall fighting it, no rise carried over the top.
        Vec3 v = rb->velocity;
        rb->setVelocity({v.x, 0, v.z});
    }
    if (me.position().y >= Step_Hit.point.y) AdjustHeight = false; // arrived on the step
}

} // namespace lh
