#pragma once

#include <string>
#include <vector>

#include "platform/animation/HumanBone.h"
#include "platform/core/AudioClipRef.h"
#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/math/Quat.h"

namespace lh {

class Animator;
class AudioSource;
class Camera;
class Collider;
class Rigidbody;
class GameManagerAndUI;
class CamPivotController;
class AdvancedRagdollController;
class TovFootPlacement;
class WeaponAimRotationCenter;
class Weapon;
class Vehicle;

// The player on foot: reads the input facade each frame, keeps the state flags, turns the body
// towards the camera-relative input and feeds the animator; drives the body's velocity on each
// physics step. Ground, wall, slope and step handling live in ThirdPersonGround.cpp.
class ThirdPersonController : public Component {
  public:
    enum class SwitchDirection { Forward = 0, Backward = 1 };

    // Footstep sounds for ground whose object carries the tag.
    struct FootstepAudios {
        std::string SurfaceTag;
        std::vector<AudioClipRef> AudioClips;
        FootstepAudios() { AudioClips.reserve(4); }
        static void reflect(RecordBuilder<FootstepAudios>& b);
    };

    // The last hit of the step ray; a zero point means none.
    struct HitRecord {
        Vec3 point;
        Vec3 normal;
        Ref<Collider> collider;
        static void reflect(RecordBuilder<HitRecord>& b);
    };

    ThirdPersonController();

    // References found at the first frame.
    Ref<GameManagerAndUI> Game;
    Ref<Animator> anim;
    Ref<Rigidbody> rb;
    Ref<Camera> MyCamera;
    Ref<CamPivotController> MyPivotCamera;
    Ref<AdvancedRagdollController> advancedRagdollController;
    Ref<TovFootPlacement> FootPlacerIK;

    float Speed = 3;                   ///< m/s at speed factor 1
    float RotationSpeed = 3;           ///< 1/s, turning interpolation factor
    float JumpForce = 2.5f;            ///< the impulse is 200 x this
    float AirInfluenceControll = 0.5f; ///< a tenth of it per second along the input while airborne
    bool CurvedMovement = true;        ///< unarmed: move along the body's own facing
    bool BodyInclination = true;       ///< lean into turns
    bool RootMotion = false;
    float RootMotionSpeed = 1;
    bool RootMotionRotation = true;

    Ref<SceneObject> DirectionTransform; ///< hidden child: the desired movement direction
    float VelocityMultiplier = 0;        ///< speed factor: 0 still, ~0.5 walk, 1 / 1.5 run
    float VerticalY = 0;                 ///< -1..1
    float HorizontalX = 0;               ///< -1..1
    float BodyRotation = 0;              ///< lean sent to the animator, -1..1
    Vec3 DesiredDirection;
    Quat DesiredCameraRotation; ///< the camera's yaw only

    bool RagdollWhenDie = false;
    bool SlowmotionWhenDie = false;

    LayerMask WhatIsGround;           ///< ground and walls for every terrain query
    float GroundCheckRadious = 0.1f;  ///< m, half width and depth of the ground box
    float GroundCheckHeighOfsset = 0; ///< m, box centre above the feet
    float GroundCheckSize = 1;        ///< m, half height of the ground box
    bool EnableStepCorrection = true;
    float FootstepHeight = 0.55f;   ///< m, start height of the step ray
    float ForwardStepOffset = 0.3f; ///< m, step ray ahead and lift above a step
    float StepHeight = 0.05f;       ///< m, lowest obstacle that counts as a step

    float MaxFootstepTime = 0.45f; ///< s between footsteps at full speed
    float currentFootstepTime = 0; ///< s
    Ref<AudioSource> AudioS;
    std::vector<FootstepAudios> FootstepAudioClips;

    bool EnabledPunchAttacks = false;
    float currenttimetodisable_isattacking = 0; ///< s
    TemplateRef PunchCollisionParticle;
    LayerMask CrosshairHitMask;
    Ref<SceneObject> PivotWeapons;
    Ref<WeaponAimRotationCenter> WeaponPositions;
    std::vector<Ref<Weapon>> Weapons;
    Ref<Weapon> WeaponInUse;
    int WeaponID = -1; ///< -1 unarmed
    float IsArmedWeight = 0;
    Ref<SceneObject> IKPositionRightHand;
    Ref<SceneObject> IKPositionLeftHand;
    Ref<SceneObject> HumanoidSpine;
    float WeightIK = 0;
    LayerMask WeaponLayer;
    Ref<Vehicle> VehicleInArea;

    float Health = 100;
    bool IsDead = false;
    bool DisableAllMove = false;
    bool CanMove = false;
    bool IsMoving = false;
    bool IsRunning = false;
    bool IsCrouched = false;
    bool IsJumping = false;
    bool IsGrounded = true;
    bool IsAttacking = false;
    bool IsArmed = false;
    bool IsAiming = false;
    bool ToPickupWeapon = false;
    bool IsRolling = false;
    bool IsDriving = false;
    bool ToEnterVehicle = false;
    bool CanShoot = false;
    bool IsReloading = false;
    bool WallInFront = false;
    bool InverseKinematics = true;
    bool IsSliding = false;
    float SlidingVelocity = 0; ///< m/s, vertical
    float GroundAngle = 0;     ///< deg
    HitRecord Step_Hit;
    bool AdjustHeight = false;

    // Engine hooks.
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;
    void onAnimatorIK(int layerIndex) override;
    void onAnimatorMove() override;

    // Frame update steps.
    void Inputs();
    void Rotate();
    void FootstepsTimer();
    void WeaponControl();
    void DriveControl();
    void PickUpWeapons();
    void WeaponIKControl();
    void FootPlacementIKController();
    // Physics step.
    void Movement();
    // Ground and terrain (ThirdPersonGround.cpp).
    void GroundCheck();
    void WallCheck();
    void SlopeSlide();
    void StepCorrect();

    // Locomotion locks and animation events.
    void DisableLocomotion();
    void DisableLocomotionForTime(float time);
    void EnableMove();
    void nomove();
    void move();
    void _disablejump();
    void _disableroll();
    void roll();
    void rollout();
    void ik();
    void noik();

    // Weapons and punches.
    void SwitchWeapons(SwitchDirection Direction);
    void _NextWeapon();
    void _PreviousWeapon();
    // Straight to weapon `slot` if it is unlocked and not in hand: one forward switch from the
    // slot before it.
    void SelectWeapon(int slot);
    void PunchAttack();
    void PullWeaponTrigger();
    void WeaponRecoil();
    void reload();
    void bulletcasing();
    void uppunch();
    void Rpunch();
    void Lpunch();

    static void reflect(TypeBuilder<ThirdPersonController>& b);

  private:
    void hazardZone(SceneObject& other);
    void vehicleArea(Collider& other, bool entered);
    void deathPose();
    // Combat (ThirdPersonWeapons.cpp).
    void startWeapons();
    void punchInput();
    void armedInput();
    void switchInput();
    void punchImpact(const char* message, float lunge, HumanBone bone, float shake);
    SceneObject& handPosition(const Weapon& w) const;
    // Sets the velocity to `planar` plus the current vertical speed; on walkable ground the
    // vertical part follows the ground instead and gravity's pull along it is cancelled.
    void driveVelocity(Vec3 planar);
    bool mobile() const;
    bool embodied() const;
    double leftVehicleAt_ = -1e9;   // s, when the character last stepped out
    bool onWalkableGround_ = false; // the slope ray found walkable ground at the feet
    Vec3 groundNormal_;
    std::vector<Collider*> overlaps_; // reused by the ground box
};

} // namespace lh
