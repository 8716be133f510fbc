#include "character/ThirdPersonController.h"

#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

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
    b.field<&T::anim>()
        .state()
        .field<&T::rb>()
        .state()
        .field<&T::MyCamera>()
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

void ThirdPersonController::start() {}
void ThirdPersonController::update() {}
void ThirdPersonController::fixedUpdate() {}
void ThirdPersonController::onTriggerEnter(Collider&) {}
void ThirdPersonController::onTriggerExit(Collider&) {}
void ThirdPersonController::onCollisionEnter(const Collision&) {}
void ThirdPersonController::Inputs() {}
void ThirdPersonController::Rotate() {}
void ThirdPersonController::Movement() {}
void ThirdPersonController::GroundCheck() {}
void ThirdPersonController::WallCheck() {}
void ThirdPersonController::SlopeSlide() {}
void ThirdPersonController::StepCorrect() {}
void ThirdPersonController::hazardZone(SceneObject&) {}
void ThirdPersonController::deathPose() {}

void ThirdPersonController::DisableLocomotion() {
    HorizontalX = 0;
    VelocityMultiplier = 0;
    VerticalY = 0;
    DisableAllMove = true;
}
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

// Combat, driving, IK and footsteps arrive with the weapon and vehicle components; until then
// these are the named entry points clips and widgets call.
void ThirdPersonController::FootstepsTimer() {}
void ThirdPersonController::WeaponControl() {}
void ThirdPersonController::DriveControl() {}
void ThirdPersonController::PickUpWeapons() {}
void ThirdPersonController::WeaponIKControl() {}
void ThirdPersonController::FootPlacementIKController() {}
void ThirdPersonController::SwitchWeapons(SwitchDirection) {}
void ThirdPersonController::_NextWeapon() {}
void ThirdPersonController::_PreviousWeapon() {}
void ThirdPersonController::PunchAttack() {}
void ThirdPersonController::PullWeaponTrigger() {}
void ThirdPersonController::WeaponRecoil() {}
void ThirdPersonController::reload() {}
void ThirdPersonController::bulletcasing() {}
void ThirdPersonController::uppunch() {}
void ThirdPersonController::Rpunch() {}
void ThirdPersonController::Lpunch() {}

} // namespace lh
