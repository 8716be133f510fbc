#include "tests/character/RangeScene.h"

namespace lh::test {
namespace {

// The firing range's character with its four guns, each taken in hand by its number key, and
// the camera rig that follows it on open ground.
class ArmedView : public Range {
  protected:
    // Where the camera sits behind the pivot at the distance `d`.
    Vec3 orbit(float d) {
        const SceneObject& p = pivot().object();
        return p.position() - p.forward() * d + p.right() * pivot().X_adjust +
               p.up() * pivot().Y_adjust;
    }
    // Where the weapon's aiming view puts it.
    Vec3 aimedAt(const Weapon& w) {
        const SceneObject& g = w.object();
        const Vec3 a = w.CameraAimingPosition;
        return g.position() + g.right() * a.x + g.up() * a.y + pivot().object().forward() * a.z;
    }
};

TEST_F(ArmedView, EachGunPullsTheCameraInAndAimsFromItsOwnPlaceAndFieldOfView) {
    struct Case {
        const char* key;
        const char* name;
        WeaponAimMode mode;
        float fov; // deg, while aiming
    } cases[] = {
        {"Weapon1", "Pistol", WeaponAimMode::CameraApproach, 45},
        {"Weapon2", "Rifle", WeaponAimMode::CameraApproach, 40},
        {"Weapon3", "Shotgun", WeaponAimMode::CameraApproach, 45},
        {"Weapon4", "SniperRifle", WeaponAimMode::Scope, 15},
    };
    runFor(2);
    const float startFov = pivot().StartCameraFOV;
    ASSERT_NEAR(pivot().ActualDistance, pivot().Distance, 0.01f) << "unarmed, at full distance";
    for (auto& w : tpc().Weapons)
        w->Unlocked = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press(c.key);
        Weapon& w = *tpc().WeaponInUse;
        ASSERT_EQ(w.WeaponName, c.name);
        ASSERT_EQ(w.AimMode, c.mode);
        ASSERT_FLOAT_EQ(w.CameraFOV, c.fov);
        runFor(1.5);
        EXPECT_NEAR(pivot().ActualDistance, pivot().IsArmedDistance, 0.01f);
        EXPECT_LT(distance(camera().position(), orbit(pivot().IsArmedDistance)), 0.02f)
            << "armed, the camera waits closer behind the shoulder";
        EXPECT_NEAR(pivot().mCamera->fieldOfView, startFov, 0.1f);

        press("Fire2");
        ASSERT_TRUE(tpc().IsAiming);
        runFor(1);
        EXPECT_LT(distance(camera().position(), aimedAt(w)), 0.02f);
        EXPECT_NEAR(pivot().mCamera->fieldOfView, c.fov, 0.2f);
        // The view goes where the weapon goes: turned half round, it is still at the weapon.
        pivot().rotY += 180;
        runFor(1);
        EXPECT_LT(distance(camera().position(), aimedAt(w)), 0.02f);

        press("Fire2");
        ASSERT_FALSE(tpc().IsAiming);
        runFor(1);
        EXPECT_LT(distance(camera().position(), orbit(pivot().IsArmedDistance)), 0.02f);
        EXPECT_NEAR(pivot().mCamera->fieldOfView, startFov, 0.2f);
    }
    // Unarmed again (the next key past the last), the camera eases back out.
    press("Next");
    ASSERT_FALSE(tpc().IsArmed);
    runFor(1.5);
    EXPECT_NEAR(pivot().ActualDistance, pivot().Distance, 0.01f);
    press("Fire2");
    EXPECT_FALSE(tpc().IsAiming) << "nothing to aim with";
}

} // namespace
} // namespace lh::test
