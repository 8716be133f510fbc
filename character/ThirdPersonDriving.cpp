// The character's kit-vehicle driving, its IK and root-motion hooks, the foot-placement switches
// and the footsteps.
#include <algorithm>
#include <cmath>
#include <random>

#include "character/ThirdPersonController.h"
#include "character/TovFootPlacement.h"
#include "character/Weapon.h"
#include "input_hud/TovInput.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "vehicle/Vehicle.h"

namespace lh {

namespace {

constexpr double kLeaveSettle = 0.1; // s, a few physics steps

// Looks the handle up in the table, so a reference whose handle no longer resolves counts as dead.
template <class T> bool alive(const Ref<T>& r) {
    return HandleTable::get().resolve(r.handle()) != nullptr;
}

// Footstep clip choice; seeded so headless runs repeat.
std::minstd_rand& stepDice() {
    // One generator serves every character and lives until exit, so clip choices depend on the
    // order in which all footsteps are played.
    static std::minstd_rand dice(20261224u);
    return dice;
}

// The search starts at the object itself and climbs its parents, so an area nested under a vehicle
// still finds it. Null in gives null out.
Vehicle* vehicleOnOrAbove(SceneObject* o) {
    for (; o; o = o->parent())
        if (Vehicle* v = o->getComponent<Vehicle>()) return v;
    return nullptr;
}

// Weights are written before the null check: a missing target changes the weights but leaves the
// goal's position and rotation alone.
void setGoal(Animator& a, AvatarIKGoal g, const SceneObject* target, float weight) {
    a.setIKPositionWeight(g, weight);
    a.setIKRotationWeight(g, weight);
    if (!target) return;
    a.setIKPosition(g, target->position());
    a.setIKRotation(g, target->rotation());
}

} // namespace

void ThirdPersonController::vehicleArea(Collider& other, bool entered) {
    // Area events are ignored while driving, so VehicleInArea keeps pointing at the driven
    // vehicle, which DriveControl needs on each call.
    if (IsDriving || !other.object().compareTag("VehicleArea")) return;
    // Stepping out turns the capsule solid again, and the physics reports its pairs with the
    // areas anew (an exit and an enter); those are not the player walking, so no prompt returns.
    if (engine().time.time - leftVehicleAt_ < kLeaveSettle) return;
    if (entered) {
        VehicleInArea = vehicleOnOrAbove(&other.object());
        ToEnterVehicle = true;
    } else {
        VehicleInArea = {};
        ToEnterVehicle = false;
    }
}

// Applies the current state first and reads the button last, so entering or leaving shows in the
// pose, collider and gravity only on the next call.
void ThirdPersonController::DriveControl() {
    anim->setBool("driving", IsDriving);
    Collider* collider = getComponent<Collider>();
    Vehicle* vehicle = VehicleInArea.get();
    if (vehicle && vehicle->destroyed()) { // gone this frame: its memory lasts to the frame's end
        VehicleInArea = {};
        vehicle = nullptr;
    }
    // Driving without a vehicle takes the else branch, so the capsule is solid and gravity is back
    // in the same call that ends the driving below.
    if (IsDriving && vehicle) {
        CanMove = IsCrouched = IsJumping = false;
        VelocityMultiplier = 0;
        if (vehicle->rb) rb->setVelocity(vehicle->rb->velocity);

        WeaponID = -1;
        IsArmedWeight = 0;
        IsArmed = false;
        if (Weapon* w = WeaponInUse.get()) {
            w->object().setActive(false);
            WeaponInUse = {};
        }

        anim->setBool("crouched", false);
        // The weight was zeroed above, so the layer switches off at once instead of fading.
        anim->setLayerWeight(1, IsArmedWeight);
        anim->setBool("armed", IsArmed);
        // Sent as true whatever GroundCheck found, since the seat and not the ground carries the
        // character.
        anim->setBool("isgrounded", true);
        anim->setBool("running", false);
        anim->setFloat("bodyrotation", 0);

        if (SceneObject* seat = vehicle->PlayerLocation.get()) {
            object().setPosition(seat->position());
            object().setRotation(seat->rotation());
        }
        // The character is pinned to the seat: a solid capsule would push against the vehicle, and
        // gravity would pull the body off between calls.
        if (collider) collider->isTrigger = true;
        rb->useGravity = false;
        vehicle->IsOn = true;
    } else {
        if (collider) collider->isTrigger = false;
        rb->useGravity = true;
        // Written on each call on foot while a vehicle is in reach, so it also holds for one the
        // player merely stands beside.
        if (vehicle) vehicle->IsOn = false;
    }

    if (TovInput::GetButtonDown(TovInput::Buttons::EnterVehicleButton)) {
        if (IsDriving) {
            IsDriving = false;
            // Stamped before the next call makes the capsule solid, so vehicleArea drops the
            // events that causes: leaving at 12.0 s mutes them until 12.1 s. VehicleInArea stays
            // set meanwhile.
            leftVehicleAt_ = engine().time.time;
            SceneObject& me = object();
            Vec3 e = me.eulerAngles();
            // Only the yaw is kept, so the character stands upright even if the vehicle is tilted.
            // This must precede the placement below, which needs a level right vector.
            me.setEulerAngles({0, e.y, 0});
            if (vehicle) {
                float d = vehicle->TypeOfVehicle == VehicleType::Motorcycle ? 0.5f : 1.2f;
                me.setPosition(vehicle->object().position() - me.right() * d);
            }
        } else if (vehicle) {
            // VehicleInArea must stay set from here on; losing it ends the driving.
            IsDriving = true;
            ToEnterVehicle = false;
            IsReloading = false;
        }
    }

    if (!vehicle) IsDriving = false;
}

void ThirdPersonController::onAnimatorIK(int layerIndex) {
    if (layerIndex != 0 || DisableAllMove || IsDead || !anim) return;
    Animator& a = *anim;
    Camera* cam = MyCamera.get();
    Vec3 spine = HumanoidSpine ? HumanoidSpine->position() : object().position();
    Vec3 ahead = cam ? cam->object().forward() : object().forward();

    if (alive(WeaponInUse) && !IsRolling && !IsDriving) {
        setGoal(a, AvatarIKGoal::RightHand, IKPositionRightHand.get(), WeightIK);
        // The weapon's own left-hand point only decides whether the left hand is posed; the target
        // is the controller's IKPositionLeftHand.
        if (WeaponInUse->IK_Position_LeftHand)
            setGoal(a, AvatarIKGoal::LeftHand, IKPositionLeftHand.get(), WeightIK);
        a.setLookAtWeight(WeightIK, WeightIK * 0.5f, WeightIK);
        // The target lies so far along the camera's view that the gaze runs nearly parallel to it,
        // despite starting at the spine.
        a.setLookAtPosition(spine + ahead * 200);
    }
    if (IsDriving) {
        Vehicle* v = VehicleInArea.get();
        // Set before the vehicle check, so the head follows the camera even when there are no
        // grips to hold.
        a.setLookAtWeight(0.9f, 0, 0.8f);
        a.setLookAtPosition(spine + ahead * 50);
        if (!v) return;
        setGoal(a, AvatarIKGoal::RightHand, v->RightHandPositionIK.get(), 1);
        setGoal(a, AvatarIKGoal::LeftHand, v->LeftHandPositionIK.get(), 1);
        setGoal(a, AvatarIKGoal::RightFoot, v->RightFootPositionIK.get(), 1);
        setGoal(a, AvatarIKGoal::LeftFoot, v->LeftFootPositionIK.get(), 1);
    }
}

void ThirdPersonController::onAnimatorMove() {
    if (!RootMotion || !IsGrounded || IsJumping || IsArmed || IsDriving || !anim || !rb) return;
    anim->updateMode = AnimatorUpdateMode::AnimatePhysics;
    const float step = engine().time.fixedDeltaTime;
    Vec3 d = anim->deltaPosition() * step;
    // With a 0.02 s step and RootMotionSpeed 1, a 0.01 m animation delta becomes 0.01 * 0.02 *
    // 10000 = 2 m/s. The present vertical speed is added on top.
    rb->setVelocity(d * (10000 * RootMotionSpeed) + object().up() * rb->velocity.y);
    if (RootMotionRotation) {
        float turn = anim->deltaRotation().y * 160;
        // Normalized because rounding errors would otherwise build up over repeated products.
        object().setRotation(
            (object().rotation() * Quat::angleAxis(turn, Vec3::up())).normalized());
    }
}

void ThirdPersonController::FootPlacementIKController() {
    TovFootPlacement* fp = FootPlacerIK.get();
    if (!fp) return;
    if (!IsGrounded || IsJumping || IsDriving || IsDead || IsRolling) {
        // A roll leaves the smoothing as it was, while the other cases switch it off.
        if (!IsRolling) fp->SmoothIKTransition = false;
        fp->BlockBodyPositioning = true;
        fp->EnableDynamicBodyPlacing = false;
    } else {
        fp->SmoothIKTransition = true;
        // Crouching keeps the smoothed feet but stops the dynamic body placement.
        fp->EnableDynamicBodyPlacing = !IsCrouched;
    }
}

void ThirdPersonController::FootstepsTimer() {
    if (!IsGrounded || IsRolling || IsDriving || !CanMove || FootstepAudioClips.empty()) return;
    if (std::abs(HorizontalX) <= 0.02f && std::abs(VerticalY) <= 0.02f) {
        // Stopping clears the timer, so the first footstep after a halt waits the full interval.
        currentFootstepTime = 0;
        return;
    }
    // Time runs slower at low speed: with a 0.45 s interval, factor 0.5 gives a step every 0.9 s,
    // and 1.5 is clamped to 1, giving 0.45 s.
    currentFootstepTime += engine().time.deltaTime() * std::clamp(VelocityMultiplier, 0.0f, 1.0f);
    if (currentFootstepTime < MaxFootstepTime) return;
    SceneObject& me = object();
    RaycastHit hit;
    // A miss returns without resetting the timer, so the ray is tried again on each call until it
    // finds ground.
    if (!Physics::raycast(me.position() + me.up() * 0.5f, -me.up(), 1, WhatIsGround.bits, hit) ||
        !hit.collider)
        return;
    SceneObject* ground = hit.object();
    // The loop doesn't stop at a match, so entries sharing a tag each play a clip.
    for (const FootstepAudios& entry : FootstepAudioClips) {
        if (!ground || !ground->compareTag(entry.SurfaceTag)) continue;
        if (!entry.AudioClips.empty()) {
            // Both bounds are inclusive, hence size - 1; the empty check above keeps that from
            // wrapping around.
            std::uniform_int_distribution<size_t> pick(0, entry.AudioClips.size() - 1);
            if (AudioSource* source = AudioS.get())
                source->playOneShot(entry.AudioClips[pick(stepDice())].name);
        }
        // Reset only on a matching tag, even if its entry has no clips; on unlisted ground the
        // timer stays due and sounds on reaching a listed surface.
        currentFootstepTime = 0;
    }
}

} // namespace lh
