#pragma once

#include <string>

#include "platform/core/AudioClipRef.h"
#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/math/Quat.h"

namespace lh {

class CamPivotController;
class WeaponAimRotationCenter;

enum class WeaponFireMode { Auto = 0, SemiAuto = 1, BoltAction = 2, Shotgun = 3 };
enum class WeaponAimMode { None = 0, CameraApproach = 1, Scope = 2 };

// A gun of the kit: the hand-held weapons of the character and the copies lying in the world.
// It owns the magazine and reserve, the cooldown, the spread, the aim ray from the camera, the
// bullets, flashes and casings it makes, and a small procedural animation. The character decides
// when to fire, reload and eject.
class Weapon : public Component {
  public:
    LayerMask CrosshairHitMask; ///< copied from the character at the first frame
    Ref<WeaponAimRotationCenter> WeaponAimPositions;
    Ref<CamPivotController> MyPivotCamera;
    Ref<SceneObject> MyCamera; ///< the object of the pivot's camera
    std::string WeaponName;
    int WeaponSwitchID = 0;   ///< index in the character's Weapons
    int WeaponPositionID = 0; ///< index of the hand position on the weapon pivot
    bool Unlocked = false;
    int BulletsPerMagazine = 10;
    int TotalBullets = 150;           ///< reserve
    int BulletsAmounts = 10;          ///< in the magazine; on a pick-up, what it adds
    float Fire_Rate = 0.3f;           ///< s, cooldown after each shot
    float CurrentFireRateToShoot = 0; ///< s, cooldown timer
    float Precision = 0.5f;           ///< 1/s, recovery rate of the spread
    float LossOfAccuracyPerShot = 1;  ///< spread per shot; a shotgun's pellet scatter
    float ShotErrorProbability = 0;   ///< current spread
    TemplateRef BulletPrefab;
    TemplateRef MuzzleFlashParticlePrefab;
    Ref<SceneObject> Shoot_Position; ///< the muzzle
    WeaponFireMode FireMode = WeaponFireMode::Auto;
    WeaponAimMode AimMode = WeaponAimMode::None;
    Vec3 CameraAimingPosition{0, 0.1f, -0.2f}; ///< m, camera offset from the weapon when aiming
    std::string ScopeTexture;                  ///< sprite of the scope overlay
    float CameraFOV = 30;                      ///< deg, while aiming
    bool CanShoot = false;
    bool IsShooted = false;
    bool GenerateProceduralAnimation = true;
    float RecoilForce = 0.1f;              ///< m, backward kick of the hand position
    float RecoilForceRotation = 20;        ///< deg, yaw kick of the hand position
    Ref<SceneObject> GunSlider;            ///< optional slide or bolt; casings leave from it
    float SliderMovementOffset = 0;        ///< m, slide travel per shot along its local z
    Vec3 SliderStartLocalPosition;         ///< the slide's rest position
    TemplateRef BulletCasingPrefab;        ///< optional
    Ref<SceneObject> IK_Position_LeftHand; ///< optional left-hand grip marker
    AudioClipRef ShootAudio;               ///< optional
    AudioClipRef ReloadAudio;

    void start() override;
    void update() override;

    void Shot();
    void PullTrigger();
    void Reload();
    void EmitBulletCasing();
    void WeaponRecoil();
    void WeaponControl();
    void ProceduralAnimation();
    // Kicks the hand position back and yaws it, then shakes the camera by `shake`: the weapon's
    // own delayed recoil and the character's shot event differ only in the shake's sign.
    void KickHandPosition(float shake);

    static void reflect(TypeBuilder<Weapon>& b);

  private:
    // A bullet at the muzzle's pose aimed at `point` (unset on a miss); destroyed after 10 s.
    void spawnBullet(Vec3 position, Quat rotation, Vec3 point, Vec3 normal);
    SceneObject* handPosition() const;
};

} // namespace lh
