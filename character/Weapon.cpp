/*
 * Runs one weapon: its cooldown and magazine, the shot with its bullets, flash and casing, and the
 * recoil pose. Shot() is the centre: it casts a ray from the camera, turns the muzzle towards what
 * was hit, spawns the bullets and starts the cooldown, which WeaponControl times in update().
 * Shot() itself tests neither cooldown nor ammunition, so its callers must. Recoil pushes a hand
 * transform away from its stored pose and ProceduralAnimation draws it back; the character's
 * right-hand target copies that same transform. start() has to find the camera before a shot is
 * fired.
 */
#include "character/Weapon.h"

#include <random>

#include "camera/CamPivotController.h"
#include "character/ThirdPersonController.h"
#include "character/WeaponAimRotationCenter.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace lh {

void Weapon::reflect(TypeBuilder<Weapon>& b) {
    using W = Weapon;
    b.field<&W::CrosshairHitMask>()
        .state()
        .field<&W::WeaponAimPositions>()
        .state()
        .field<&W::MyPivotCamera>()
        .state()
        .field<&W::MyCamera>()
        .state()
        .field<&W::WeaponName>()
        .field<&W::WeaponSwitchID>()
        .field<&W::WeaponPositionID>()
        .field<&W::Unlocked>()
        .field<&W::BulletsPerMagazine>()
        .field<&W::TotalBullets>()
        .field<&W::BulletsAmounts>()
        .field<&W::Fire_Rate>()
        .unit("s")
        .field<&W::CurrentFireRateToShoot>()
        .unit("s")
        .state()
        .field<&W::Precision>()
        .unit("1/s")
        .field<&W::LossOfAccuracyPerShot>()
        .field<&W::ShotErrorProbability>()
        .state()
        .field<&W::BulletPrefab>()
        .field<&W::MuzzleFlashParticlePrefab>()
        .field<&W::Shoot_Position>()
        .field<&W::FireMode>({"Auto", "SemiAuto", "BoltAction", "Shotgun"})
        .field<&W::AimMode>({"None", "CameraApproach", "Scope"})
        .field<&W::CameraAimingPosition>()
        .unit("m")
        .field<&W::ScopeTexture>()
        .field<&W::CameraFOV>()
        .unit("deg")
        .field<&W::CanShoot>()
        .state()
        .field<&W::IsShooted>()
        .state()
        .field<&W::GenerateProceduralAnimation>()
        .field<&W::RecoilForce>()
        .unit("m")
        .field<&W::RecoilForceRotation>()
        .unit("deg")
        .field<&W::GunSlider>()
        .field<&W::SliderMovementOffset>()
        .unit("m")
        .field<&W::SliderStartLocalPosition>()
        .state()
        .field<&W::BulletCasingPrefab>()
        .field<&W::IK_Position_LeftHand>()
        .field<&W::ShootAudio>()
        .field<&W::ReloadAudio>();
    b.op<&W::Shot>()
        .op<&W::PullTrigger>()
        .op<&W::Reload>()
        .op<&W::EmitBulletCasing>()
        .op<&W::WeaponRecoil>();
}

namespace {

// One generator with a fixed seed serves all weapons, so a run repeats its scatter as long as the
// draws come in the same order.
std::minstd_rand& dice() {
    static std::minstd_rand d(20261226u);
    return d;
}

float uniform(float lo, float hi) {
    // An empty range returns lo without a draw; the negated test also catches NaN, which the
    // distribution must not be given.
    if (!(hi > lo)) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(dice());
}

Vec3 scatter(float range) {
    return {uniform(-range, range), uniform(-range, range), uniform(-range, range)};
}

constexpr int kPellets = 6;
constexpr float kAimReach = 500;      // m
constexpr float kBulletLife = 10;     // s
constexpr float kFlashLife = 2;       // s
constexpr float kCasingLife = 5;      // s
constexpr float kRecoilDelay = 0.06f; // s
constexpr float kSpringRate = 20;     // 1/s
constexpr float kSlideReturn = 0.35f; // m/s

// The projectile's aim is written by name: the bullet's own component declares the fields, and
// a bullet template without one still flies as a plain object.
void aimBullet(SceneObject& bullet, Vec3 point, Vec3 normal) {
    for (const auto& c : bullet.components()) {
        const TypeInfo& t = c->type();
        const FieldInfo* fp = t.field("FinalPoint");
        const FieldInfo* fn = t.field("DestroyBulletRotation");
        // The kind is tested before the cast, so a field of that name with another type is left
        // alone.
        if (fp && fp->kind == FieldKind::Vec3) *static_cast<Vec3*>(fp->address(c.get())) = point;
        if (fn && fn->kind == FieldKind::Vec3) *static_cast<Vec3*>(fn->address(c.get())) = normal;
    }
}

} // namespace

void Weapon::start() {
    Engine& e = engine();
    if (CamPivotController* pivot = e.findObjectOfType<CamPivotController>()) {
        MyPivotCamera = pivot;
        if (Camera* cam = pivot->mCamera.get()) MyCamera = &cam->object();
    }
    WeaponAimPositions = e.findObjectOfType<WeaponAimRotationCenter>(true);
    if (const ThirdPersonController* pl = e.findObjectOfType<ThirdPersonController>())
        CrosshairHitMask = pl->CrosshairHitMask;
    if (GunSlider) SliderStartLocalPosition = GunSlider->localPosition();
    // A loaded weapon that starts with CanShoot off is then ready at its first update instead of
    // waiting out a cooldown.
    CurrentFireRateToShoot = Fire_Rate;
}

void Weapon::update() {
    WeaponControl();
    if (GenerateProceduralAnimation) ProceduralAnimation();
}

void Weapon::WeaponControl() {
    const float dt = engine().time.deltaTime();
    if (!CanShoot) {
        CurrentFireRateToShoot += dt;
        // The remainder is dropped, so the interval rounds up to whole frames: with Fire_Rate 0.25
        // and frames of 0.1 s the weapon is ready after 0.3 s.
        if (CurrentFireRateToShoot >= Fire_Rate) {
            CurrentFireRateToShoot = 0;
            CanShoot = true;
            IsShooted = false;
        }
    }
    // This comes after the cooldown so that an empty magazine overrules it. The timer is held at
    // 0, so the cooldown starts afresh after a reload.
    if (BulletsAmounts == 0) {
        CanShoot = false;
        CurrentFireRateToShoot = 0;
    }
    ShotErrorProbability = lerp(ShotErrorProbability, 0, Precision * dt);
}

void Weapon::spawnBullet(Vec3 position, Quat rotation, Vec3 point, Vec3 normal) {
    SceneObject* b = engine().instantiate(BulletPrefab, position, rotation);
    if (!b) return;
    aimBullet(*b, point, normal);
    engine().destroy(*b, kBulletLife);
}

void Weapon::Shot() {
    Engine& e = engine();
    SceneObject& cam = *MyCamera;
    SceneObject& muzzle = *Shoot_Position;
    const Vec3 ahead = cam.forward();
    // Starting half the camera distance ahead lets the ray pass things close in front of the
    // camera; at 4 m it starts 2 m out.
    const Vec3 origin = cam.position() + ahead * (MyPivotCamera->Distance * 0.5f);
    RaycastHit hit;

    if (FireMode == WeaponFireMode::Shotgun) {
        for (int i = 0; i < kPellets; ++i) {
            // Pellets spread by the fixed LossOfAccuracyPerShot, not by the error built up so far.
            // All six together cost one round.
            const Vec3 err = scatter(LossOfAccuracyPerShot);
            ShotErrorProbability += LossOfAccuracyPerShot * 5;
            if (Physics::raycast(origin, ahead + err, kAimReach, CrosshairHitMask.bits, hit)) {
                muzzle.lookAt(hit.point);
                spawnBullet(muzzle.position(), muzzle.rotation(), hit.point, hit.normal);
            } else {
                const float r = LossOfAccuracyPerShot;
                Quat q = cam.rotation();
                // The jitter breaks the quaternion's unit length, so it is normalised before use.
                q = Quat(q.x + uniform(-r, r), q.y + uniform(-r, r), q.z + uniform(-r, r),
                         q.w + uniform(-r, r));
                spawnBullet(muzzle.position(), q.normalized(), {}, {});
            }
        }
    } else {
        // The error of earlier shots is used before this shot adds its own, so with the error at 0
        // the ray goes straight along the view. With a loss of 0.02, an immediate second shot
        // strays by up to 0.01 per axis.
        const Vec3 err = scatter(ShotErrorProbability / 2);
        const bool aimed =
            Physics::raycast(origin, ahead + err, kAimReach, CrosshairHitMask.bits, hit);
        if (aimed)
            muzzle.lookAt(hit.point);
        else
            muzzle.setRotation(cam.rotation());
        ShotErrorProbability += LossOfAccuracyPerShot;
        spawnBullet(muzzle.position(), muzzle.rotation(), aimed ? hit.point : Vec3{},
                    aimed ? hit.normal : Vec3{});
        if (FireMode == WeaponFireMode::Auto || FireMode == WeaponFireMode::SemiAuto)
            EmitBulletCasing();
    }

    IsShooted = true;
    // A hit leaves the muzzle turned to its point; this turns it back along the view before the
    // flash takes its rotation.
    muzzle.setRotation(cam.rotation());
    if (SceneObject* flash = e.instantiate(MuzzleFlashParticlePrefab, muzzle.position(),
                                           muzzle.rotation(), &object()))
        e.destroy(*flash, kFlashLife);
    BulletsAmounts -= 1;
    CurrentFireRateToShoot = 0;
    CanShoot = false;
    if (GenerateProceduralAnimation) {
        // ProceduralAnimation slides this back at 0.35 m/s, so an offset of 0.07 m takes 0.2 s.
        if (GunSlider)
            GunSlider->setLocalPosition(SliderStartLocalPosition -
                                        Vec3{0, 0, SliderMovementOffset});
        invoke("WeaponRecoil", kRecoilDelay);
    }
    if (!ShootAudio.empty()) {
        if (AudioSource* source = getComponent<AudioSource>()) {
            source->pitch = uniform(0.9f, 1.1f);
            source->playOneShot(ShootAudio.name);
        }
    }
}

void Weapon::PullTrigger() {
    if (!CanShoot) return;
    Shot();
    IsShooted = true;
}

void Weapon::Reload() {
    // With a magazine of 30, 10 left and 100 spare, the result is 30 loaded and 70 spare; with 20
    // spare it is 20 and 0.
    if (BulletsAmounts < BulletsPerMagazine) {
        // What was left in the magazine goes with it.
        if (TotalBullets >= BulletsPerMagazine) {
            BulletsAmounts = BulletsPerMagazine;
            TotalBullets -= BulletsPerMagazine;
        } else {
            BulletsAmounts = TotalBullets;
            TotalBullets = 0;
        }
    }
    if (AudioSource* source = getComponent<AudioSource>()) source->playOneShot(ReloadAudio.name);
}

void Weapon::EmitBulletCasing() {
    if (BulletCasingPrefab.empty() || !GunSlider) return;
    Engine& e = engine();
    if (SceneObject* casing =
            e.instantiate(BulletCasingPrefab, GunSlider->position(), object().rotation())) {
        casing->hidden = true;
        e.destroy(*casing, kCasingLife);
    }
}

SceneObject* Weapon::handPosition() const {
    return WeaponAimPositions->WeaponPositionTransform.at(size_t(WeaponPositionID)).get();
}

void Weapon::KickHandPosition(float shake) {
    SceneObject& t = *handPosition();
    // The kick goes along the transform's own z axis and adds to its current place, so quick shots
    // push it further back until the spring catches up.
    t.setPosition(t.position() + t.rotation() * Vec3{0, 0, -RecoilForce});
    t.setLocalRotation((t.localRotation() * Quat::euler(0, -RecoilForceRotation, 0)).normalized());
    MyPivotCamera->Shake(shake);
}

// Shot() schedules this by name, 0.06 s after firing.
void Weapon::WeaponRecoil() {
    KickHandPosition(20 * RecoilForce);
}

void Weapon::ProceduralAnimation() {
    const float dt = engine().time.deltaTime();
    const WeaponAimRotationCenter& centre = *WeaponAimPositions;
    // One index serves the hand transforms and both lists of stored poses, so their order must
    // match.
    const size_t i = size_t(WeaponPositionID);
    SceneObject& t = *handPosition();
    // At 60 frames a second this closes a third of the gap per frame.
    t.setLocalPosition(
        lerp(t.localPosition(), centre._storedLocalPositions.at(i), kSpringRate * dt));
    t.setLocalRotation(
        lerp(t.localRotation(), centre._storedLocalRotations.at(i), kSpringRate * dt));
    // An empty magazine keeps the slide back until a reload; a bolt action's is not returned here.
    if (GunSlider && BulletsAmounts >= 1 && FireMode != WeaponFireMode::BoltAction)
        GunSlider->setLocalPosition(
            moveTowards(GunSlider->localPosition(), SliderStartLocalPosition, kSlideReturn * dt));
}

} // namespace lh
