/*
 * Checks the character's weapon, pick-up, ammo and punch rules on the Range fixture, whose four
 * weapons are reached by index 0 to 3, with -1 for unarmed. The tests set up a state by writing
 * fields or playing input, let frames pass with tick or runFor, then read counters, transforms,
 * sounds and log lines. State stays in the scene from one case of a loop to the next, so the order
 * of cases can matter. Tests that need a fresh scene per case call SetUp again and fetch their
 * weapon references anew.
 */
#include <cmath>

#include "camera/CamPivotController.h"
#include "character/AmmoBox.h"
#include "character/ThirdPersonController.h"
#include "character/Weapon.h"
#include "character/WeaponAimRotationCenter.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "tests/character/RangeScene.h"

namespace lh::test {
namespace {

TEST_F(Range, SwitchOrderSkipsLockedWeaponsAndWrapsToUnarmed) {
    tick();
    for (int i = 0; i < 4; ++i)
        weapon(i).Unlocked = i == 0 || i == 2;
    using D = ThirdPersonController::SwitchDirection;
    struct Case {
        int from;
        D dir;
        int to;
    };
    // With only 0 and 2 unlocked, forward from 0 passes over 1 and lands on 2, and forward from 2
    // passes over 3 and leaves the hands empty at -1. Backward from 0 also ends at -1, and
    // backward from -1 stays there instead of wrapping to the last weapon.
    for (Case c : {Case{-1, D::Forward, 0}, Case{0, D::Forward, 2}, Case{2, D::Forward, -1},
                   Case{2, D::Backward, 0}, Case{0, D::Backward, -1}, Case{-1, D::Backward, -1}}) {
        SCOPED_TRACE(std::to_string(c.from) + (c.dir == D::Forward ? " forward" : " backward"));
        ThirdPersonController& t = tpc();
        t.WeaponID = c.from;
        t.WeaponInUse = c.from >= 0 ? &weapon(c.from) : nullptr;
        t.IsArmed = c.from >= 0;
        t.SwitchWeapons(c.dir);
        EXPECT_EQ(t.WeaponID, c.to);
        EXPECT_EQ(t.WeaponInUse.get(), c.to >= 0 ? &weapon(c.to) : nullptr);
        EXPECT_EQ(t.InverseKinematics, c.to >= 0);
        EXPECT_FLOAT_EQ(t.WeightIK, 0.4f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(weapon(i).object().activeSelf(), i == c.to) << "weapon " << i;
    }
}

TEST_F(Range, NumberKeysTakeAnUnlockedWeaponStraightToHand) {
    tick();
    for (int i = 0; i < 4; ++i)
        weapon(i).Unlocked = i != 2;
    ThirdPersonController& t = tpc();
    struct Case {
        const char* key;
        bool reloading;
        int to;
        bool switched; // with a switch's dip of the hands
    };
    // The cases form a chain, each starting with the weapon the last one left. Weapon3 means index
    // 2, which is locked, so index 1 stays in hand; the second Weapon4 asks for the weapon already
    // held and causes no dip.
    for (Case c : {Case{"Weapon2", false, 1, true}, Case{"Weapon3", false, 1, false},
                   Case{"Weapon4", false, 3, true}, Case{"Weapon4", false, 3, false},
                   Case{"Weapon1", true, 3, false}, Case{"Weapon1", false, 0, true}}) {
        SCOPED_TRACE(std::string(c.key) + (c.reloading ? " reloading" : ""));
        // Half a second lets WeightIK climb back above 0.7 after the previous switch; without it a
        // key that changes nothing would still show the old dip.
        runFor(0.5);
        t.IsReloading = c.reloading;
        t.IsAiming = true;
        press(c.key);
        EXPECT_EQ(t.WeaponID, c.to);
        EXPECT_EQ(t.WeaponInUse.get(), &weapon(c.to));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(weapon(i).object().activeSelf(), i == c.to) << "weapon " << i;
        EXPECT_EQ(t.WeightIK < 0.7f, c.switched) << "hands off the weapon for a moment";
        EXPECT_EQ(t.IsAiming, !c.switched && !c.reloading);
        t.IsReloading = false;
    }
}

TEST_F(Range, SwitchingDipsThePivotBlocksFireAndWaitsForAReload) {
    arm(0);
    ThirdPersonController& t = tpc();
    const float pitch = t.PivotWeapons->localEulerAngles().x;
    t.IsAiming = true;
    t.IsReloading = true;
    press("Next");
    EXPECT_EQ(t.WeaponID, 0) << "a reload holds the weapon";
    EXPECT_FALSE(t.IsAiming) << "but the request still cancels aiming";
    t.IsReloading = false;
    t.SwitchWeapons(ThirdPersonController::SwitchDirection::Forward);
    EXPECT_EQ(t.WeaponID, 1);
    // The pivot's pitch may wrap past 360: from 350 to 20 the difference is -330 and adding 360
    // gives 30, while from 5 to 35 the sum of 390 is brought back to 30 by fmod.
    EXPECT_NEAR(std::fmod(t.PivotWeapons->localEulerAngles().x - pitch + 360, 360), 30, 0.01f);
    hold("Fire1");
    tick();
    EXPECT_EQ(weapon(1).BulletsAmounts, 30) << "hands not yet on the weapon";
    runFor(0.3);
    EXPECT_LT(weapon(1).BulletsAmounts, 30);
    release("Fire1");
}

TEST_F(Range, TheWheelStopsAtTheLastWeaponTheButtonWrapsToUnarmed) {
    tick();
    for (int i = 0; i < 4; ++i)
        weapon(i).Unlocked = true;
    tpc().WeaponID = 3;
    tpc().WeaponInUse = &weapon(3);
    hold("Mouse ScrollWheel", 1);
    tick();
    release("Mouse ScrollWheel");
    tick();
    EXPECT_EQ(tpc().WeaponID, 3);
    press("Next");
    EXPECT_EQ(tpc().WeaponID, -1);
    EXPECT_FALSE(tpc().IsArmed);
}

TEST_F(Range, ReloadFillsTheMagazineFromTheReserve) {
    tick();
    Weapon& w = weapon(1);
    w.object().setActive(true);
    tick();
    struct Case {
        int magazine, reserve;
        int wantMagazine, wantReserve;
    };
    w.BulletsPerMagazine = 10;
    // A reload swaps the magazine rather than topping it up: 3 left of 10 with 150 in reserve
    // still costs 10 and leaves 140, and 3 left with a reserve of 4 gives 4, not 7. A full
    // magazine costs nothing, and two empty counts stay at 0.
    for (Case c : {Case{0, 150, 10, 140}, Case{3, 150, 10, 140}, Case{3, 4, 4, 0},
                   Case{10, 150, 10, 150}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.magazine) + " + " + std::to_string(c.reserve));
        w.BulletsAmounts = c.magazine;
        w.TotalBullets = c.reserve;
        const int sounds = heard("reload");
        w.Reload();
        EXPECT_EQ(heard("reload"), sounds + 1) << "the reload sound plays in every case";
        EXPECT_EQ(w.BulletsAmounts, c.wantMagazine);
        EXPECT_EQ(w.TotalBullets, c.wantReserve);
    }
}

TEST_F(Range, AnEmptyMagazineReloadsWhileFireIsHeldOnlyWithAReserve) {
    arm(1);
    Weapon& w = weapon(1);
    // With no reserve, holding fire must not start a reload; with 45, one starts within 0.2 s, and
    // its end moves 30 rounds into the magazine and leaves 15.
    for (int reserve : {0, 45}) {
        SCOPED_TRACE(reserve);
        w.BulletsAmounts = 0; // as its last shot left it
        w.CanShoot = false;
        w.TotalBullets = reserve;
        hold("Fire1");
        runFor(0.2);
        release("Fire1");
        EXPECT_EQ(tpc().IsReloading, reserve > 0);
        EXPECT_FALSE(w.CanShoot) << "an empty magazine never fires";
        tpc().reload(); // the clip's end
        EXPECT_FALSE(tpc().IsReloading);
        EXPECT_EQ(w.BulletsAmounts, reserve > 0 ? 30 : 0);
        EXPECT_EQ(w.TotalBullets, reserve > 0 ? 15 : 0);
    }
}

TEST_F(Range, EachFireModeKeepsItsCadence) {
    // Fire held for 1 s, or tapped every 0.15 s, with a cooldown of 0.5 s: a held trigger
    // fires every cooldown (plus the frame that notices it); a semi-automatic answers each tap;
    // pulling the bolt takes the hands off the rifle until 0.8 s into its clip.
    struct Case {
        int weapon;
        bool taps;
        int shots;
    };
    // In 0.95 s with a 0.5 s cooldown a held trigger fires at about 0 and 0.5, and a third shot at
    // about 1 falls outside. Taps start at 0, 0.15 and so on up to 0.9, seven in all; weapon 0
    // fires on each, while weapon 1 still waits for its cooldown and fires twice.
    for (Case c : {Case{1, false, 2}, Case{0, false, 2}, Case{3, false, 1}, Case{2, false, 2},
                   Case{1, true, 2}, Case{0, true, 7}}) {
        SCOPED_TRACE(std::string(weapon(c.weapon).WeaponName) + (c.taps ? " tapped" : " held"));
        SetUp();
        arm(c.weapon);
        Weapon& w = weapon(c.weapon);
        w.Fire_Rate = 0.5f;
        w.BulletsAmounts = w.BulletsPerMagazine = 50;
        // Outlasts both the hands' way to the weapon and the 0.5 s cooldown, so the first shot
        // comes as soon as fire is pressed.
        runFor(0.6);
        const double start = engine->time.unscaledTime;
        while (engine->time.unscaledTime + 1e-9 < start + 0.95) {
            if (c.taps) {
                press("Fire1");
                // A press itself takes two frames, so they are taken off the pause to keep the
                // taps 0.15 s apart.
                runFor(0.15 - 2 * kFrame);
            } else {
                hold("Fire1");
                tick();
            }
        }
        release("Fire1");
        EXPECT_EQ(50 - w.BulletsAmounts, c.shots);
    }
}

TEST_F(Range, ShotsMakeBulletsFlashesAndCasingsByFireMode) {
    tick();
    struct Case {
        int weapon;
        int bullets, casings;
        float spread; // added per shot, in LossOfAccuracyPerShot
    };
    // Weapon 2 sends out 6 bullets for one round and adds 30 times LossOfAccuracyPerShot to the
    // spread, where the others add it once. Weapons 2 and 3 drop no casing at the shot.
    for (Case c : {Case{1, 1, 1, 1}, Case{0, 1, 1, 1}, Case{3, 1, 0, 1}, Case{2, 6, 0, 30}}) {
        SCOPED_TRACE(weapon(c.weapon).WeaponName);
        SetUp();
        tick();
        Weapon& w = weapon(c.weapon);
        w.object().setActive(true);
        tick();
        w.ShotErrorProbability = 0;
        const int magazine = w.BulletsAmounts;
        w.Shot();
        EXPECT_EQ(heard("shot_"), 1);
        EXPECT_EQ(tagged("Bullet"), c.bullets);
        EXPECT_EQ(count("BulletCasing"), c.casings);
        EXPECT_EQ(w.BulletsAmounts, magazine - 1) << "one round per shot, pellets or not";
        EXPECT_NEAR(w.ShotErrorProbability, c.spread * w.LossOfAccuracyPerShot, 1e-4f);
        EXPECT_EQ(w.Shoot_Position->childCount() + w.object().childCount() > 0, true);
        // The waits add up: casings are still there after 2.1 s and gone after 5.1 s, and at 10.1
        // s the last bullets have passed their 10 s.
        runFor(2.1);
        EXPECT_EQ(count("BulletCasing"), c.casings) << "casings last 5 s";
        runFor(3);
        EXPECT_EQ(count("BulletCasing"), 0);
        runFor(5);
        EXPECT_EQ(tagged("Bullet"), 0) << "bullets last 10 s at most";
    }
}

TEST_F(Range, TheMuzzleFlashLastsTwoSecondsOnTheWeapon) {
    tick();
    Weapon& w = weapon(1);
    w.object().setActive(true);
    tick();
    const size_t children = w.object().childCount();
    w.Shot();
    tick();
    EXPECT_EQ(w.object().childCount(), children + 1);
    runFor(2.05);
    EXPECT_EQ(w.object().childCount(), children);
}

TEST_F(Range, SpreadDecaysExponentiallyAtThePrecisionRate) {
    tick();
    Weapon& w = weapon(1);
    w.object().setActive(true);
    w.Precision = 0.5f;
    w.ShotErrorProbability = 1;
    runFor(1);
    // The spread follows exp(-Precision * t): after 1 s at 0.5 it is exp(-0.5), about 0.61, and
    // after 10 s exp(-5), about 0.007, under the 0.01 limit.
    EXPECT_NEAR(w.ShotErrorProbability, std::exp(-0.5f), 0.01f);
    runFor(9);
    EXPECT_LT(w.ShotErrorProbability, 0.01f);
}

TEST_F(Range, AfterTheLastRoundTheWeaponStaysEmptyAndTheSlideBack) {
    tick();
    Weapon& w = weapon(0);
    w.object().setActive(true);
    w.BulletsAmounts = 1;
    tick();
    w.Shot();
    // Taken right after the shot, with the slide at its rear position. Both distance checks are
    // needed: the first shows that it has not moved since, the second that it ever left its start.
    const Vec3 back = w.GunSlider->localPosition();
    runFor(1);
    EXPECT_FALSE(w.CanShoot);
    EXPECT_LT(distance(w.GunSlider->localPosition(), back), 1e-6f);
    EXPECT_GT(distance(back, w.SliderStartLocalPosition), 0.01f);
}

TEST_F(Range, RecoilKicksTheHandAndShakesTheCameraBothWays) {
    tick();
    CamPivotController& cam = pivot();
    cam.CameraShakeSensibility = 0.5f;
    Weapon& w = weapon(1);
    w.RecoilForce = 0.1f;
    w.RecoilForceRotation = 20;
    tpc().WeaponInUse = &w;
    w.object().setActive(true);
    tick();
    cam.setEnabled(false); // keep the pitch still between the shakes
    SceneObject& hand = *tpc().WeaponPositions->WeaponPositionTransform[0];
    const Vec3 rest = hand.localPosition();
    const float pitch = cam.rotX;

    // The kick is sensibility 0.5 times rotation 20 times force 0.1, which moves rotX by 1. The
    // hand goes back 0.1 along z and turns by -20 degrees, read as 340.
    w.WeaponRecoil();
    EXPECT_NEAR(cam.rotX - pitch, 0.5f * 20 * 0.1f, 1e-4f) << "the weapon's own kick";
    EXPECT_NEAR(hand.localPosition().z, rest.z - 0.1f, 1e-4f);
    EXPECT_NEAR(hand.localEulerAngles().y, 340, 0.01f);
    tpc().WeaponRecoil();
    EXPECT_NEAR(cam.rotX - pitch, 0, 1e-4f) << "the character's event kicks the other way";

    cam.CameraShakeWhenShooting = false;
    w.WeaponRecoil();
    EXPECT_NEAR(cam.rotX - pitch, 0, 1e-4f);
    cam.CameraShakeWhenShooting = true;

    // Two shots 0.06 s apart: two delayed recoils. The weapon in hand springs the hand back.
    runFor(0.5);
    EXPECT_LT(distance(hand.localPosition(), rest), 1e-3f);
    // rotX is back at its starting value here, so the two delayed recoils alone must bring it to
    // 2, one for each shot. A recoil that replaced a pending one would give only 1.
    w.Shot();
    runFor(0.06);
    w.Shot();
    runFor(0.1);
    EXPECT_NEAR(cam.rotX - pitch, 2 * 0.5f * 20 * 0.1f, 1e-4f);
}

TEST_F(Range, PickUpNeedsTheCrosshairOnACopyAndWallsBlockIt) {
    runFor(1.5); // the camera settles behind the character
    SceneObject& cam = camera();
    const Vec3 ahead = cam.forward();
    // Puts an object on the line the camera looked along after settling, turned like the camera,
    // so the crosshair falls on it at the given distance. The wall at 3.0 stands in front of the
    // copy at 3.4.
    auto put = [&](const char* path, float along) {
        obj(path).setPosition(cam.position() + ahead * along);
        obj(path).setRotation(cam.rotation());
    };
    struct Case {
        bool wall;
        bool prompt;
    };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.wall ? "behind a wall" : "in the open");
        put("ShotgunCopy", 3.4f);
        if (c.wall)
            put("Screen", 3.0f);
        else
            obj("Screen").setPosition({20, 1, 0});
        tick(2);
        EXPECT_EQ(tpc().ToPickupWeapon, c.prompt);
    }
    obj("Screen").setPosition({20, 1, 0});
    tick(2);
    ASSERT_TRUE(tpc().ToPickupWeapon);
    EXPECT_FALSE(weapon(2).Unlocked);
    const int reserve = weapon(2).TotalBullets;
    press("Interact");
    EXPECT_TRUE(weapon(2).Unlocked);
    EXPECT_EQ(weapon(2).TotalBullets, reserve + 6);
    EXPECT_EQ(tpc().WeaponID, -1) << "a pick-up does not select the weapon";
    EXPECT_EQ(engine->find("ShotgunCopy"), nullptr);
    tick();
    EXPECT_FALSE(tpc().ToPickupWeapon);

    // A copy of a weapon already unlocked only adds its rounds.
    put("PistolCopy", 3.4f);
    tick(2);
    const int pistolReserve = weapon(0).TotalBullets;
    press("Interact");
    EXPECT_EQ(weapon(0).TotalBullets, pistolReserve + 12);
    EXPECT_TRUE(weapon(0).Unlocked);

    // A copy for a weapon the character does not hold: a warning, and it stays.
    put("StrayCopy", 3.4f);
    tick(2);
    press("Interact");
    EXPECT_TRUE(logged("The Third Person Controller does not yet have any weapons registered "
                       "to the ID:7 don't you forget"));
    EXPECT_NE(engine->find("StrayCopy"), nullptr);
}

TEST_F(Range, PunchesLungeLogAndHitOnlyWhatIsAhead) {
    runFor(0.5);
    struct Case {
        void (ThirdPersonController::*event)();
        const char* line;
        float lunge, shake;
    };
    // The punches in the air go first, because nothing takes the screen away again after the wall
    // cases.
    for (bool wall : {false, true}) {
        for (Case c : {Case{&ThirdPersonController::uppunch, "Attacked with a punch up", 4, 4},
                       Case{&ThirdPersonController::Rpunch, "Attacked with a right punch", 3, 3},
                       Case{&ThirdPersonController::Lpunch, "Attacked with a left punch", 2, 2}}) {
            SCOPED_TRACE(std::string(c.line) + (wall ? " at a wall" : " in the air"));
            SceneObject& me = obj("Character");
            if (wall) {
                obj("Screen").setPosition(me.position() + me.forward() * 0.45f + Vec3{0, 1.2f, 0});
                obj("Screen").setLocalScale({2, 2, 0.05f});
                obj("Screen").setRotation(me.rotation());
            }
            tick();
            // The log is emptied so that the line found below comes from this punch, and the pivot
            // is switched off so that rotX moves only by the shake.
            Log::clear();
            pivot().setEnabled(false);
            const float pitch = pivot().rotX;
            const int hits = count("PunchHit");
            (tpc().*c.event)();
            EXPECT_TRUE(logged(c.line));
            EXPECT_TRUE(tpc().IsAttacking);
            EXPECT_NEAR(comp<Rigidbody>("Character").velocity.magnitude(), c.lunge, 1e-4f);
            EXPECT_EQ(count("PunchHit"), hits + (wall ? 1 : 0));
            // An impact moves rotX by half the shake, for example 0.5 * 4 = 2 for the punch up; a
            // punch that meets nothing leaves it alone.
            EXPECT_NEAR(pivot().rotX - pitch, wall ? 0.5f * c.shake : 0, 1e-4f);
            pivot().setEnabled(true);
            runFor(1.1);
            EXPECT_EQ(count("PunchHit"), 0) << "the effect lasts 1 s";
            EXPECT_FALSE(tpc().IsAttacking) << "the attack ends 0.7 s after the impact";
        }
    }
}

TEST_F(Range, APunchNeedsAnEmptyHandGroundAndTheSwitch) {
    runFor(0.5);
    struct Case {
        const char* name;
        bool enabled, armed, grounded;
        bool punches;
    };
    // Each refused case differs from the first in one condition only, so its result can be put
    // down to that condition.
    for (Case c : {Case{"unarmed", true, false, true, true}, Case{"armed", true, true, true, false},
                   Case{"switched off", false, false, true, false},
                   Case{"airborne", true, false, false, false}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        runFor(0.5);
        tpc().EnabledPunchAttacks = c.enabled;
        if (c.armed) arm(1);
        if (!c.grounded) obj("Character").setPosition({0, 3, 0});
        tick();
        hold("Fire1");
        tick();
        release("Fire1");
        EXPECT_EQ(tpc().IsAttacking, c.punches);
    }
}

TEST_F(Range, AmmoBoxesFillTheWeaponInHand) {
    tick();
    Collider& me = comp<Collider>("Character");
    AmmoBox& any = comp<AmmoBox>("AnyAmmo");
    AmmoBox& rifle = comp<AmmoBox>("RifleAmmo");
    any.onTriggerEnter(me);
    EXPECT_EQ(weapon(1).TotalBullets, 120) << "unarmed, nothing";
    arm(0);
    const int pistol = weapon(0).TotalBullets;
    rifle.onTriggerEnter(me);
    tick();
    EXPECT_EQ(weapon(0).TotalBullets, pistol) << "a box for another weapon";
    EXPECT_NE(engine->find("RifleAmmo"), nullptr);
    any.onTriggerEnter(me);
    any.onTriggerEnter(me);
    tick();
    EXPECT_EQ(weapon(0).TotalBullets, pistol + 64) << "a box for any weapon, every entry";
    EXPECT_NE(engine->find("AnyAmmo"), nullptr);
    arm(1);
    rifle.onTriggerEnter(me);
    tick();
    // The 120 from the start plus 30; the box that weapon 0 could not use was still there for
    // weapon 1.
    EXPECT_EQ(weapon(1).TotalBullets, 150);
    EXPECT_EQ(engine->find("RifleAmmo"), nullptr) << "taken";
}

TEST_F(Range, ArmedTheBodyFacesTheCameraAndAimingLooksAlongTheWeapon) {
    arm(1);
    pivot().rotY = 90;
    pivot().rotxtarget = 0;
    hold("Horizontal", -1);
    runFor(1.5);
    float yaw = obj("Character").eulerAngles().y;
    EXPECT_NEAR(yaw, 90, 3) << "strafing keeps the body on the camera's yaw";
    release("Horizontal");

    Camera& cam = *pivot().mCamera;
    const float fov = pivot().StartCameraFOV;
    press("Fire2");
    EXPECT_TRUE(tpc().IsAiming);
    runFor(1);
    Weapon& w = weapon(1);
    const SceneObject& g = w.object();
    // The aiming camera is measured from the weapon: up along the weapon's own up axis by y, then
    // along the rig's forward by z. The x part is not used for the expected point.
    const Vec3 at = g.position() + g.up() * w.CameraAimingPosition.y +
                    obj("CameraRig").forward() * w.CameraAimingPosition.z;
    EXPECT_LT(distance(camera().position(), at), 0.05f);
    EXPECT_NEAR(cam.fieldOfView, w.CameraFOV, 0.5f);

    // Taking the aim mode away in mid-aim ends aiming within one frame. The field of view gets a
    // second to return to StartCameraFOV, and another Fire2 is refused.
    w.AimMode = WeaponAimMode::None;
    tick();
    EXPECT_FALSE(tpc().IsAiming) << "a weapon without an aim mode cannot aim";
    runFor(1);
    EXPECT_NEAR(cam.fieldOfView, fov, 0.5f);
    press("Fire2");
    EXPECT_FALSE(tpc().IsAiming);
}

} // namespace
} // namespace lh::test
