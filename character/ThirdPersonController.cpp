/*
 * Turns player input into the motion, pose and state of a third-person character. Each frame
 * Inputs() stores the stick axes and the camera's yaw, and Rotate() turns them into the heading of
 * DirectionTransform. On the physics step Movement() drives the body along that heading at
 * VelocityMultiplier x Speed. start() has to come first, because it finds the animator and body
 * and creates the helper objects the rest dereferences. DisableAllMove stops the per-frame work
 * but not the physics step, while IsDead leaves only deathPose() running. The ragdoll component
 * shares these flags: it locks the character, and this class starts it by writing its State.
 */
#include "character/ThirdPersonController.h"

#include <cmath>

#include "camera/CamPivotController.h"
#include "character/AdvancedRagdollController.h"
#include "character/TovFootPlacement.h"
#include "character/Weapon.h"
#include "character/WeaponAimRotationCenter.h"
#include "input_hud/GameManagerAndUI.h"
#include "input_hud/TovInput.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "vehicle/Vehicle.h"

namespace lh {

ThirdPersonController::ThirdPersonController() {
    FootstepAudioClips.reserve(4);
}

void ThirdPersonController::FootstepAudios::reflect(RecordBuilder<FootstepAudios>& b) {
    b.field<&FootstepAudios::SurfaceTag>().field<&FootstepAudios::AudioClips>();
}

void ThirdPersonController::HitRecord::reflect(RecordBuilder<HitRecord>& b) {
    b.field<&HitRecord::point>()
        .unit("m")
        .field<&HitRecord::normal>()
        .field<&HitRecord::collider>();
}

void ThirdPersonController::reflect(TypeBuilder<ThirdPersonController>& b) {
    using T = ThirdPersonController;
    // Entries with state() hold values found or computed while running, such as anim or
    // VelocityMultiplier; those without it are mostly tuning, such as Speed.
    b.field<&T::Game>()
        .state()
        .field<&T::anim>()
        .state()
        .field<&T::rb>()
        .state()
        .field<&T::MyCamera>()
        .state()
        .field<&T::MyPivotCamera>()
        .state()
        .field<&T::Speed>()
        .unit("m/s")
        .field<&T::RotationSpeed>()
        .unit("1/s")
        .field<&T::JumpForce>()
        .field<&T::AirInfluenceControll>()
        .field<&T::CurvedMovement>()
        .field<&T::BodyInclination>()
        .field<&T::RootMotion>()
        .field<&T::RootMotionSpeed>()
        .field<&T::RootMotionRotation>()
        .field<&T::DirectionTransform>()
        .state()
        .field<&T::VelocityMultiplier>()
        .state()
        .field<&T::VerticalY>()
        .state()
        .field<&T::HorizontalX>()
        .state()
        .field<&T::BodyRotation>()
        .state()
        .field<&T::DesiredDirection>()
        .state()
        .field<&T::DesiredCameraRotation>()
        .state()
        .field<&T::RagdollWhenDie>()
        .field<&T::SlowmotionWhenDie>()
        .field<&T::WhatIsGround>()
        .field<&T::GroundCheckRadious>()
        .unit("m")
        .field<&T::GroundCheckHeighOfsset>()
        .unit("m")
        .field<&T::GroundCheckSize>()
        .unit("m")
        .field<&T::EnableStepCorrection>()
        .field<&T::FootstepHeight>()
        .unit("m")
        .field<&T::ForwardStepOffset>()
        .unit("m")
        .field<&T::StepHeight>()
        .unit("m")
        .field<&T::MaxFootstepTime>()
        .unit("s")
        .field<&T::currentFootstepTime>()
        .unit("s")
        .state()
        .field<&T::AudioS>()
        .state()
        .field<&T::FootstepAudioClips>()
        .field<&T::EnabledPunchAttacks>()
        .field<&T::currenttimetodisable_isattacking>()
        .unit("s")
        .state()
        .field<&T::PunchCollisionParticle>()
        .field<&T::CrosshairHitMask>()
        .field<&T::PivotWeapons>()
        .field<&T::WeaponPositions>()
        .state()
        .field<&T::Weapons>()
        .field<&T::WeaponInUse>()
        .state()
        .field<&T::WeaponID>()
        .state()
        .field<&T::IsArmedWeight>()
        .state()
        .field<&T::IKPositionRightHand>()
        .state()
        .field<&T::IKPositionLeftHand>()
        .state()
        .field<&T::HumanoidSpine>()
        .field<&T::WeightIK>()
        .state()
        .field<&T::WeaponLayer>()
        .state()
        .field<&T::VehicleInArea>()
        .state()
        .field<&T::Health>()
        .field<&T::IsDead>()
        .state()
        .field<&T::DisableAllMove>()
        .state()
        .field<&T::CanMove>()
        .state()
        .field<&T::IsMoving>()
        .state()
        .field<&T::IsRunning>()
        .state()
        .field<&T::IsCrouched>()
        .state()
        .field<&T::IsJumping>()
        .state()
        .field<&T::IsGrounded>()
        .state()
        .field<&T::IsAttacking>()
        .state()
        .field<&T::IsArmed>()
        .state()
        .field<&T::IsAiming>()
        .state()
        .field<&T::ToPickupWeapon>()
        .state()
        .field<&T::IsRolling>()
        .state()
        .field<&T::IsDriving>()
        .state()
        .field<&T::ToEnterVehicle>()
        .state()
        .field<&T::CanShoot>()
        .state()
        .field<&T::IsReloading>()
        .state()
        .field<&T::WallInFront>()
        .state()
        .field<&T::InverseKinematics>()
        .state()
        .field<&T::IsSliding>()
        .state()
        .field<&T::SlidingVelocity>()
        .unit("m/s")
        .state()
        .field<&T::GroundAngle>()
        .unit("deg")
        .state()
        .field<&T::Step_Hit>()
        .state()
        .field<&T::AdjustHeight>()
        .state();
    // invoke() is given some of these by name ("EnableMove", "_disablejump", "_disableroll").
    // Those strings are not checked by the compiler, so a rename has to be made in both places.
    b.op<&T::DisableLocomotion>()
        .op<&T::DisableLocomotionForTime>()
        .op<&T::EnableMove>()
        .op<&T::nomove>()
        .op<&T::move>()
        .op<&T::_disablejump>()
        .op<&T::_disableroll>()
        .op<&T::roll>()
        .op<&T::rollout>()
        .op<&T::ik>()
        .op<&T::noik>()
        .op<&T::_NextWeapon>()
        .op<&T::_PreviousWeapon>()
        .op<&T::SelectWeapon>()
        .op<&T::PunchAttack>()
        .op<&T::PullWeaponTrigger>()
        .op<&T::WeaponRecoil>()
        .op<&T::reload>()
        .op<&T::bulletcasing>()
        .op<&T::uppunch>()
        .op<&T::Rpunch>()
        .op<&T::Lpunch>();
}

} // namespace lh

namespace lh {

namespace {

using Axis = TovInput::Axis;
using Buttons = TovInput::Buttons;

float frameTime() {
    return engine().time.deltaTime();
}

// A reference whose target type is only forward-declared here is tested by its handle.
template <class T> bool exists(const Ref<T>& r) {
    return HandleTable::get().resolve(r.handle()) != nullptr;
}

} // namespace

// Runs for a character without animator or body too, hence the test of anim further down. Game,
// the camera, its pivot and the ragdoll controller may stay empty and are tested where they are
// used.
void ThirdPersonController::start() {
    Game = engine().findObjectOfType<GameManagerAndUI>();
    overlaps_.reserve(16); // the ground box allocates nothing per frame
    anim = getComponent<Animator>();
    rb = getComponent<Rigidbody>();
    AudioS = getComponent<AudioSource>();
    FootPlacerIK = getComponent<TovFootPlacement>();
    WeaponID = -1;
    WeaponLayer.bits =
        Physics::mask({"Default", "Terrain", "Vehicle Mesh Collider", "Walls", "Weapon"});
    WeaponInUse = {};
    MyCamera = Camera::current();
    MyPivotCamera = engine().findObjectOfType<CamPivotController>();
    advancedRagdollController = getComponent<AdvancedRagdollController>();
    // A spine set beforehand is kept. The upper chest is optional in a humanoid rig, so the chest
    // stands in for it.
    if (!HumanoidSpine && anim) {
        SceneObject* bone = anim->getBoneTransform(HumanBone::UpperChest);
        HumanoidSpine = bone ? bone : anim->getBoneTransform(HumanBone::Chest);
    }
    SceneObject& me = object();
    // The helpers are children of the character, so they move and turn with it; Rotate() has to
    // undo that for the direction.
    auto helper = [&](const char* name) -> SceneObject* {
        SceneObject& o = engine().createObject(name, &me);
        o.hidden = true;
        o.setPosition(me.position());
        return &o;
    };
    DirectionTransform = helper("Direction Transform");
    IKPositionLeftHand = helper("Left Hand IK Target");
    IKPositionRightHand = helper("Right Hand IK Target");
    DirectionTransform->setRotation(me.rotation());
    // Comes last, when the spine bone and both hand targets are in place.
    startWeapons();
}

// Without its animator and body the character is a stand-in that other parts move (a camera's
// or a vehicle's test target): it keeps its fields and does nothing.
bool ThirdPersonController::embodied() const {
    return anim && rb;
}

// Inputs() goes first because the later calls read the axes, camera yaw and flags it sets. If it
// sets IsDead, the rest of this frame still runs and deathPose() takes over on the next one.
void ThirdPersonController::update() {
    if (!embodied()) return;
    if (IsDead) {
        deathPose();
        return;
    }
    if (!DisableAllMove) {
        Inputs();
        Rotate();
        FootstepsTimer();
        WeaponControl();
        DriveControl();
        PickUpWeapons();
        WeaponIKControl();
        FootPlacementIKController();
    }
    // A second test rather than an else, so that a lock taken during the calls above clears the
    // weapon layer in the same frame.
    if (DisableAllMove) {
        anim->setLayerWeight(1, 0);
        WeightIK = 0;
    }
}

// DisableAllMove is not tested here, so a locked character still goes through Movement();
// DisableLocomotion() therefore zeroes the values it reads.
void ThirdPersonController::fixedUpdate() {
    if (IsDead || !embodied()) return;
    Movement();
    StepCorrect();
}

// Repeated every frame while IsDead is set, so giving the character health does not revive it.
void ThirdPersonController::deathPose() {
    Health = 0;
    CanMove = IsArmed = IsRolling = IsDriving = WallInFront = InverseKinematics = false;
    IsRunning = IsCrouched = IsJumping = IsGrounded = false;
    anim->setLayerWeight(1, 0);
    SceneObject& me = object();
    Quat r = me.rotation();
    // Keeping only y and w leaves the yaw, which stands the root upright. Its up is then vertical,
    // and the velocity set below keeps the fall but drops sideways motion.
    me.setRotation(Quat(0, r.y, 0, r.w).normalized());
    if (Collider* c = getComponent<Collider>()) c->isTrigger = false;
    rb->useGravity = true;
    rb->setVelocity(me.up() * rb->velocity.y);
}

void ThirdPersonController::Inputs() {
    const float dt = frameTime();
    // IsDead makes this run once per death. The 900 s get-up time keeps the ragdoll down in
    // practice, and DoSlowMotion(0.1, 4) ends after 4 x 0.4 = 1.6 scaled seconds.
    if (Health <= 0 && !IsDead) {
        anim->setTrigger("die");
        if (SlowmotionWhenDie && MyPivotCamera) MyPivotCamera->DoSlowMotion(0.1f, 4);
        if (RagdollWhenDie && advancedRagdollController) {
            advancedRagdollController->State = RagdollState::Ragdolled;
            advancedRagdollController->TimeToGetUp = 900;
        }
        IsDead = true;
    }
    HorizontalX = clamp(TovInput::GetAxis(Axis::MoveHorizontal), -1, 1);
    VerticalY = clamp(TovInput::GetAxis(Axis::MoveVertical), -1, 1);
    Quat cam = MyCamera ? MyCamera->object().rotation() : Quat::identity();
    DesiredCameraRotation = Quat(0, cam.y, 0, cam.w);

    // IsRunning still holds its value from before this frame's run button is read. The held test
    // follows the toggle and overrides it, so crouching lasts as long as the button is down.
    if (IsGrounded && !IsRunning && !IsDriving) {
        if (TovInput::GetButtonDown(Buttons::CrouchButton)) IsCrouched = !IsCrouched;
        if (TovInput::GetButton(Buttons::CrouchButton)) IsCrouched = true;
        if (TovInput::GetButtonUp(Buttons::CrouchButton)) IsCrouched = false;
    }
    anim->setBool("crouched", IsCrouched);

    if (!IsDriving) GroundCheck();
    anim->setBool("isgrounded", IsGrounded);
    anim->setBool("jumping", IsJumping);

    WallCheck();

    // The impulse is divided by the body's mass: JumpForce 3 gives 600, which sends a 100 kg body
    // up at 6 m/s. IsJumping then bars another jump for 0.5 s, even if the ground check reports
    // ground again at once.
    if (TovInput::GetButtonDown(Buttons::JumpButton) && IsGrounded && !IsJumping && !IsRolling &&
        !IsDriving) {
        rb->addForce(object().up() * (200 * JumpForce), ForceMode::Impulse);
        IsGrounded = false;
        IsCrouched = false;
        IsJumping = true;
        invoke("_disablejump", 0.5f);
    }

    // Only the animation is triggered here; roll() raises IsRolling. The timed call clears the
    // flag after 1 s even if rollout() never comes.
    if (TovInput::GetButtonDown(Buttons::RollButton) && IsGrounded && !IsRolling) {
        anim->setTrigger("roll");
        invoke("_disableroll", 1);
    }

    bool run = TovInput::GetButton(Buttons::RunButton);
    if (run) {
        IsRunning = true;
        IsCrouched = false;
    } else {
        IsRunning = false;
    }
    // The animator gets the button itself, since Movement() clears IsRunning for a character that
    // stands still or attacks unarmed.
    anim->setBool("running", run);
    (void)dt;

    punchInput();
    armedInput();
    if (IsDriving) return;
    switchInput();
}

// The camera's yaw as a rotation.
static Quat yawOnly(Quat q) {
    // With no roll, y / w is the tangent of half the yaw whatever the pitch. Yaw 90 and pitch 30
    // give y = w = 0.683, normalized to 0.707 each, which is a pure 90 degree yaw. A zero
    // quaternion ends as identity.
    Quat n = q.normalized();
    return (std::fabs(n.y) + std::fabs(n.w) > 0) ? n : Quat::identity();
}

void ThirdPersonController::Rotate() {
    if (IsDriving || IsAttacking) return;
    const float dt = frameTime();
    SceneObject& me = object();
    SceneObject& dir = *DirectionTransform;
    const Quat camYaw = yawOnly(DesiredCameraRotation);

    DesiredDirection = {HorizontalX, 0, VerticalY};
    const Vec3 e = me.eulerAngles();
    float yaw = e.y;
    if (IsMoving) {
        // Inside the dead band the last heading is kept, as a tiny stick value gives no reliable
        // direction. Otherwise the stick's angle is added to the camera's yaw: full right with the
        // camera at 30 degrees heads for 120.
        if (std::fabs(HorizontalX) > 0.01f || std::fabs(VerticalY) > 0.01f) {
            dir.setRotation(
                (Quat::lookRotation(DesiredDirection, Vec3::up()) * camYaw).normalized());
            dir.setRotation(
                (Quat::fromToRotation(dir.up(), me.up()) * dir.rotation()).normalized());
        }
        dir.setPosition(me.position());
        yaw = angleLerp(yaw, dir.eulerAngles().y, RotationSpeed * dt);
    }
    // The direction is a child of the body; turning the body must not turn the direction it
    // turns towards, or a stick inside its dead band would spin the body for ever.
    const Quat dirWorld = dir.rotation();

    const Vec3 cf = me.forward(), df = dir.forward();
    // The angle from body to heading, signed by the side it lies on, becomes a lean of -1 to 1: a
    // heading 90 degrees off gives 0.5 or -0.5.
    const float a = angleBetween(cf, df);
    const float s = dot(cross(cf, df), me.up()) >= 0 ? 1.0f : -1.0f;
    if (IsMoving && BodyInclination && CanMove && !WallInFront) {
        if (IsGrounded) {
            BodyRotation = angleLerp(BodyRotation, s * a / 180, 2.5f * dt);
            if (a < 10) {
                BodyRotation = angleLerp(BodyRotation, 0, 2 * dt);
                // The unarmed branch below writes angles based on those read at the top and so
                // replaces this turn; it counts when that branch is skipped.
                me.setRotation(lerp(me.rotation(), dir.rotation(), 3 * dt));
            }
        } else {
            BodyRotation = lerp(BodyRotation, 0, 8 * dt);
        }
    } else {
        BodyRotation = lerp(BodyRotation, 0, 8 * dt);
    }
    anim->setFloat("bodyrotation", BodyRotation);

    // With a weapon in hand the body faces where the camera looks and strafes; the stick only
    // steers DirectionTransform.
    if (IsArmed && exists(WeaponInUse)) {
        if (!IsRolling) me.setRotation(slerp(me.rotation(), camYaw, 15 * dt));
    } else if (!(RootMotionRotation && RootMotion)) {
        me.setEulerAngles({e.x, yaw, e.z});
    }

    anim->setLayerWeight(1, IsArmedWeight);
    anim->setBool("armed", IsArmed);

    if (IsRolling) {
        InverseKinematics = false;
        CanMove = false;
        IsArmedWeight = lerp(IsArmedWeight, 0, 5 * dt);
        // A centred stick gives no direction to look along, so the roll then keeps its heading.
        if (!isUnset(DesiredDirection))
            me.setRotation(slerp(
                me.rotation(),
                (Quat::lookRotation(DesiredDirection, Vec3::up()) * camYaw).normalized(), 8 * dt));
    }
    dir.setRotation(dirWorld);
}

void ThirdPersonController::Movement() {
    const float dt = frameTime();
    SceneObject& me = object();
    SlopeSlide();
    if (RootMotion) anim->applyRootMotion = IsGrounded && !IsJumping && !IsRolling;

    // Between 0 and 0.01 IsMoving keeps its value, so a stick hovering near the threshold does not
    // make it flicker.
    if (std::fabs(VerticalY) > 0.01f || std::fabs(HorizontalX) > 0.01f)
        IsMoving = true;
    else if (VerticalY == 0 && HorizontalX == 0)
        IsMoving = false;

    const float ga = GroundAngle;
    if (IsArmed) {
        if (exists(WeaponInUse) && !IsDriving && !IsRolling) {
            IsArmedWeight = lerp(IsArmedWeight, 1, 5 * dt);
            const float k = mobile() ? 8.0f : 4.0f;
            anim->setFloat("vertical", lerp(anim->getFloat("vertical"),
                                            VelocityMultiplier * 3 * VerticalY, k * dt));
            anim->setFloat("horizontal", lerp(anim->getFloat("horizontal"),
                                              VelocityMultiplier * 3 * HorizontalX, k * dt));
            // Velocity follows the heading, not the body, which faces the camera here.
            if (CanMove && IsGrounded)
                driveVelocity(DirectionTransform->forward() * (VelocityMultiplier * Speed));
            // Slopes lower the target speed. On flat ground running eases to 1 and walking to 0.5;
            // at 30 degrees they ease to 0.67 and 0.425.
            if (IsRunning && !WallInFront && IsGrounded && IsMoving)
                VelocityMultiplier = lerp(VelocityMultiplier, 1 - ga / 90, (ga / 40 + 2) * dt);
            if (!IsRunning && !WallInFront && IsGrounded && IsMoving)
                VelocityMultiplier = lerp(VelocityMultiplier, 0.5f - ga / 400, 5 * dt);
            if (!IsMoving) VelocityMultiplier = lerp(VelocityMultiplier, 0, 5 * dt);
        }
    } else if (!IsDriving) {
        IsArmedWeight = lerp(IsArmedWeight, 0, 5 * dt);
        anim->setFloat("velocity", VelocityMultiplier);
        if (IsGrounded && CanMove && !IsAttacking && !RootMotion) {
            // The body's forward only eases towards the heading, so following it traces a curve;
            // DirectionTransform changes course at once.
            SceneObject& d = CurvedMovement ? me : *DirectionTransform;
            driveVelocity(d.forward() * (VelocityMultiplier * Speed));
        }
        if (!IsMoving || IsAttacking) {
            VelocityMultiplier = lerp(VelocityMultiplier, 0, 5 * dt);
            IsRunning = false;
        } else if (IsRunning && !WallInFront) {
            // Unarmed running is faster but loses more on slopes: 1.5 on the flat, 1.0 at 20
            // degrees, 0 at 60.
            VelocityMultiplier = lerp(VelocityMultiplier, 1.5f - ga / 40, (ga / 40 + 2) * dt);
        } else if (!WallInFront) {
            VelocityMultiplier = lerp(VelocityMultiplier, 0.5f - ga / 400, 5 * dt);
        }
    }

    anim->setLayerWeight(1, IsArmedWeight);
    anim->setBool("armed", IsArmed);

    if (IsRolling && !WallInFront) {
        // Moves the root at 4 m/s, or 0.08 m per 0.02 s step, whatever the Speed. Zeroing the
        // multiplier makes walking build up from rest afterwards.
        me.setPosition(me.position() + me.forward() * (4 * engine().time.fixedDeltaTime));
        VelocityMultiplier = 0;
    }
    // Every grounded step restores CanMove, so nomove() lasts no longer than the next one.
    if (IsGrounded) {
        CanMove = true;
    } else {
        // Sinks an extra 1 m/s on top of the body's own velocity. Steering in the air adds to that
        // velocity rather than replacing it, so the jump's momentum is kept.
        me.setPosition(me.position() - me.up() * dt);
        if (IsMoving)
            rb->setVelocity(rb->velocity +
                            DirectionTransform->forward() * (AirInfluenceControll / 10 * dt));
    }
}

void ThirdPersonController::onTriggerEnter(Collider& other) {
    hazardZone(other.object());
    vehicleArea(other, true);
}
void ThirdPersonController::onTriggerExit(Collider& other) {
    vehicleArea(other, false);
}
void ThirdPersonController::onCollisionEnter(const Collision& c) {
    hazardZone(c.object());
}

// Both zones only set a value. Death follows when Inputs() next sees zero health, which waits
// while DisableAllMove is set; the ragdoll starts when its controller next runs its states.
void ThirdPersonController::hazardZone(SceneObject& other) {
    if (other.compareTag("DeadZone")) {
        Health = 0;
        Log::info("Killed by Dead Zone");
    }
    if (other.compareTag("RagdollZone") && advancedRagdollController) {
        advancedRagdollController->State = RagdollState::Ragdolled;
        Log::info("Ragdolled");
    }
}

// With Inputs() stopped the axes stay at exactly zero, so Movement() clears IsMoving and the
// character comes to rest.
void ThirdPersonController::DisableLocomotion() {
    HorizontalX = 0;
    VelocityMultiplier = 0;
    VerticalY = 0;
    DisableAllMove = true;
}
// The lock is one shared flag, so when the time is up EnableMove() also releases a lock set by
// others.
void ThirdPersonController::DisableLocomotionForTime(float time) {
    DisableLocomotion();
    invoke("EnableMove", time);
}
void ThirdPersonController::EnableMove() {
    DisableAllMove = false;
}
void ThirdPersonController::nomove() {
    CanMove = false;
}
void ThirdPersonController::move() {
    DisableAllMove = false;
    CanMove = true;
}
void ThirdPersonController::_disablejump() {
    IsJumping = false;
}
// Unlike rollout(), this leaves InverseKinematics as it is.
void ThirdPersonController::_disableroll() {
    IsRolling = false;
}
void ThirdPersonController::roll() {
    IsRolling = true;
    InverseKinematics = false;
}
void ThirdPersonController::rollout() {
    IsRolling = false;
    CanMove = true;
    InverseKinematics = true;
}
void ThirdPersonController::ik() {
    InverseKinematics = true;
}
void ThirdPersonController::noik() {
    InverseKinematics = false;
}

} // namespace lh

namespace lh {
// Without a manager the character counts as not mobile.
bool ThirdPersonController::mobile() const {
    const GameManagerAndUI* g = Game.get();
    return g && g->IsMobile;
}
} // namespace lh
