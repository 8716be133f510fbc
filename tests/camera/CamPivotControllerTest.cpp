/*
 * Runs the camera rig through small scenes frame by frame and checks where yaw, pitch, distance,
 * wall avoidance and the death and aiming views put the camera. A test loads a scene, changes
 * fields or switches objects, holds axis values in the shared input, lets frames run and then
 * reads the controller's fields and the camera's position. A held axis keeps its value until it is
 * set again. The accessors look their objects up on each call, so they can be used again after a
 * scene is reloaded within a test.
 */
#include "camera/CamPivotController.h"
#include "character/ThirdPersonController.h"
#include "character/Weapon.h"
#include "input_hud/GameManagerAndUI.h"
#include "input_hud/Touchfield.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/services/App.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {
namespace {

// A character with a spine bone, the camera rig, and a closed room of walls that a test can
// switch on around them.
class Pivot : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadFile(LONGHAUL_FIXTURES_DIR "/camera/Follow.json");
    }
    CamPivotController& pivot() { return comp<CamPivotController>("Rig"); }
    ThirdPersonController& player() { return comp<ThirdPersonController>("Player"); }
    SceneObject& camera() { return obj("Rig/Camera"); }
    void hold(const char* axis, float v) { Input::current().setValue(axis, v); }
    // Whether a point lies inside any collider of the room.
    bool insideAWall(Vec3 p) {
        std::vector<Collider*> hits;
        return Physics::overlapBox(p, {0.001f, 0.001f, 0.001f}, Quat::identity(),
                                   Physics::mask({"Walls"}), hits) > 0;
    }
};

TEST_F(Pivot, FirstFrameYawPutsTheCameraBehindTheCharacter) {
    for (float yaw : {0.0f, 30.0f, 200.0f, 359.0f}) {
        SCOPED_TRACE(yaw);
        // Loading again gives each yaw its own first frame, and the character has to be turned
        // before that frame because the rig takes its yaw from it there.
        loadFile(LONGHAUL_FIXTURES_DIR "/camera/Follow.json");
        obj("Player").setEulerAngles({0, yaw, 0});
        tick();
        EXPECT_FLOAT_EQ(pivot().rotY, yaw);
        runFor(1);
        // Heights are zeroed below, so only the distance on the ground counts. The sideways offset
        // is 0.6, which leaves 0.1 for easing.
        Vec3 back = obj("Player").position() - obj("Player").forward() * 3;
        Vec3 cam = camera().position();
        EXPECT_LT(distance(Vec3{cam.x, 0, cam.z}, Vec3{back.x, 0, back.z}), 0.7f)
            << "within the sideways offset of a point behind the character";
        EXPECT_GT(dot(camera().forward(), obj("Player").forward()), 0.99f);
    }
}

TEST_F(Pivot, FirstFrameFindsTheCharacterItsSpineAndTheTouchAreasOnlyOnMobile) {
    for (bool mobile : {false, true}) {
        SCOPED_TRACE(mobile ? "mobile" : "desktop");
        loadFile(LONGHAUL_FIXTURES_DIR "/camera/Rigged.json");
        // Set before the first frame, since that is when the rig takes over the mode and looks up
        // its references.
        comp<GameManagerAndUI>("Hud").IsMobile = mobile;
        tick();
        EXPECT_EQ(pivot().PlayerTarget.get(), &player());
        EXPECT_EQ(pivot().SpineTarget.get(), &obj("Player/Hips/Spine"));
        EXPECT_FLOAT_EQ(pivot().rotY, 75);
        EXPECT_EQ(pivot().IsMobile, mobile);
        EXPECT_EQ(bool(pivot().touchfield), mobile);
        EXPECT_EQ(bool(pivot().touch_shootbutton), mobile);
        if (mobile) {
            EXPECT_EQ(&pivot().touchfield->object(), &obj("Hud/MobileUI/Touch"));
        }
        EXPECT_EQ(App::current().cursorLocked, !mobile);
        EXPECT_EQ(engine->time.targetFrameRate, 60);
    }
}

TEST_F(Pivot, PitchTargetStopsAtItsLimitsAndAShakeEasesBack) {
    struct Case {
        float axis, min, max, limit;
    };
    // A positive "Mouse Y" lowers the pitch, so axis 1 runs into the lower limit and -1 into the
    // upper.
    for (Case c : {Case{1, -80, 80, -80}, Case{-1, -80, 80, 80}, Case{1, -30, 45, -30},
                   Case{-1, -30, 45, 45}}) {
        SCOPED_TRACE(testing::Message()
                     << "axis " << c.axis << " limits " << c.min << ".." << c.max);
        loadFile(LONGHAUL_FIXTURES_DIR "/camera/Follow.json");
        pivot().MinRotation = c.min;
        pivot().MaxRotation = c.max;
        hold("Mouse Y", c.axis);
        runFor(1);
        EXPECT_FLOAT_EQ(pivot().rotxtarget, c.limit);
        EXPECT_NEAR(pivot().rotX, c.limit, 1e-3f);
        // Euler angles are read back in 0 to 360, so a limit of -80 is expected as 280, while 80
        // gives fmod(440, 360) = 80.
        EXPECT_NEAR(obj("Rig").eulerAngles().x, std::fmod(c.limit + 360, 360), 1e-2f);

        // A shake pushes the pitch past the limit, not its target; it eases back at 0.6 a frame.
        float push = c.axis > 0 ? -20 : 20;
        // At the limit -80 the push is -20 and half of it lands, so rotX jumps to -90. One frame
        // removes 0.6 of the 10 degrees over, which leaves -84, and ten more shrink the remaining
        // 4 to about 0.0004.
        pivot().Shake(push);
        EXPECT_FLOAT_EQ(pivot().rotX, c.limit + push * 0.5f);
        tick();
        EXPECT_FLOAT_EQ(pivot().rotxtarget, c.limit);
        EXPECT_NEAR(pivot().rotX, c.limit + push * 0.5f * 0.4f, 1e-3f);
        tick(10);
        EXPECT_NEAR(pivot().rotX, c.limit, 1e-3f);
        hold("Mouse Y", 0);
    }
}

TEST_F(Pivot, ShakeOnlyWhenEnabledAndScaledBySensibility) {
    tick();
    pivot().CameraShakeSensibility = 2;
    pivot().Shake(3);
    EXPECT_FLOAT_EQ(pivot().rotX, 6);
    EXPECT_FLOAT_EQ(pivot().rotxtarget, 0);
    pivot().CameraShakeWhenShooting = false;
    pivot().Shake(3);
    EXPECT_FLOAT_EQ(pivot().rotX, 6);
}

TEST_F(Pivot, YawIsNeverWrapped) {
    hold("Mouse X", 1);
    runFor(2); // 100 x 5 deg a second
    // Yaw wrapped into 0 to 360 would read about 280 here. One frame turns about 8.3 degrees, so
    // the tolerance is little more than a frame.
    EXPECT_NEAR(pivot().rotY, 1000, 10);
}

TEST_F(Pivot, TheCameraNeverEntersAWall) {
    obj("Room").setActive(true);
    struct Case {
        const char* axis;
        float value;
        float seconds;
    };
    // A full turn at several pitches, and held at each pitch limit (camera into floor, roof).
    for (Case c : {Case{"Mouse X", 1, 1}, Case{"Mouse Y", 1, 1}, Case{"Mouse Y", -1, 1}}) {
        SCOPED_TRACE(c.axis + std::string(" ") + std::to_string(c.value));
        hold("Mouse X", 0);
        hold("Mouse Y", 0);
        for (float pitch : {-60.0f, -20.0f, 0.0f, 30.0f, 70.0f}) {
            pivot().rotxtarget = pitch;
            hold(c.axis, c.value);
            int frames = int(c.seconds * 60);
            // Checked after each frame, since passing briefly through a wall would not show at the
            // end of the second.
            for (int i = 0; i < frames; ++i) {
                tick();
                Vec3 cam = camera().position();
                ASSERT_FALSE(insideAWall(cam))
                    << "frame " << i << " at " << cam.x << ", " << cam.y << ", " << cam.z;
                // A camera that has gone right through a wall is inside no collider, so the room's
                // bounds are checked as well.
                ASSERT_LT(std::fabs(cam.x), 1.9f);
                ASSERT_LT(std::fabs(cam.z), 1.9f);
                ASSERT_GT(cam.y, 0.0f);
                ASSERT_LT(cam.y, 4.0f);
            }
            hold(c.axis, 0);
        }
    }
}

TEST_F(Pivot, AWallBehindPullsTheCameraToItsFace) {
    obj("Room").setActive(true);
    runFor(1);
    // Back wall's face at z = -1.9; the camera sits 0.05 in front of it.
    EXPECT_NEAR(camera().position().z, -1.85f, 0.01f);
    obj("Room").setActive(false);
    runFor(0.2);
    EXPECT_LT(camera().position().z, -2.5f) << "back at its distance once the wall is gone";
}

TEST_F(Pivot, DeathViewFramesTheSpineAndIgnoresInput) {
    runFor(0.5);
    player().IsDead = true;
    hold("Mouse X", 1);
    hold("Mouse Y", 1);
    // Read after the axes are held but before a frame has used them, so a change would show that
    // input got through.
    float yaw = pivot().rotY, pitchTarget = pivot().rotxtarget;
    runFor(0.5);
    EXPECT_FLOAT_EQ(pivot().rotY, yaw);
    EXPECT_FLOAT_EQ(pivot().rotxtarget, pitchTarget);
    Vec3 spine = obj("Player/Spine").position();
    EXPECT_EQ(obj("Rig").position(), spine);
    // The death view sits at full distance behind the spine and one unit to the right, then turns
    // to look at the spine, so its forward differs from the rig's.
    Vec3 expected = spine - obj("Rig").forward() * pivot().Distance + obj("Rig").right();
    EXPECT_LT(distance(camera().position(), expected), 1e-3f);
    EXPECT_GT(dot(camera().forward(), (spine - camera().position()).normalized()), 0.9999f);
    EXPECT_NEAR(pivot().ActualDistance, pivot().Distance, 0.02f) << "distance easing still runs";

    // Wall avoidance still runs: a wall 1.5 m behind the spine holds the camera off it.
    obj("Room").setActive(true);
    // From z = -0.5 the full distance of 3 would reach to about -3.5, beyond the wall's face at
    // -1.9.
    obj("Player").setPosition({0, 0, -0.5f});
    runFor(0.2);
    EXPECT_GT(camera().position().z, -1.9f);
}

TEST_F(Pivot, FollowsTheSpineOnThePhysicsStepAtHalfAStep) {
    runFor(1);
    obj("Player").setPosition({0, 0, 10});
    Vec3 target = obj("Player/Spine").position() + Vec3{0, pivot().TargetHeight, 0};
    Vec3 before = obj("Rig").position();
    tick(); // 1/60 s: no step or one step of 0.02 s
    Vec3 after = obj("Rig").position();
    // A step closes half the gap and a frame without a step none of it, so the ratio is 0.5 or 0.
    float moved = distance(before, after) / distance(before, target);
    EXPECT_TRUE(moved == 0 || std::fabs(moved - 0.5f) < 1e-3f) << moved;
    runFor(0.5);
    EXPECT_LT(distance(obj("Rig").position(), target), 1e-3f);
}

TEST_F(Pivot, ArmedDistanceEasesIn) {
    runFor(2);
    EXPECT_NEAR(pivot().ActualDistance, 3, 1e-3f);
    player().IsArmed = true;
    runFor(2);
    EXPECT_NEAR(pivot().ActualDistance, 1, 1e-3f);
    // Measured in the rig's own axes, so the expected offset does not depend on where the rig
    // stands or which way it faces.
    Vec3 local = obj("Rig").inverseTransformPoint(camera().position());
    EXPECT_LT(distance(local, Vec3{0.6f, 0.45f, -1}), 1e-3f);
}

TEST_F(Pivot, AimingViewFollowsTheWeaponUnlessItsAimModeIsNone) {
    SceneObject& gun = engine->createObject("Gun", &obj("Player"));
    gun.setLocalPosition({0.3f, 1.3f, 0.4f});
    auto* weapon = gun.addComponent<Weapon>();
    weapon->GenerateProceduralAnimation = false; // no hand positions in this scene
    runFor(1);
    float startFov = pivot().StartCameraFOV;
    ASSERT_FLOAT_EQ(startFov, 60);
    struct Case {
        WeaponAimMode mode;
        bool view;
    };
    for (Case c : {Case{WeaponAimMode::None, false}, Case{WeaponAimMode::CameraApproach, true},
                   Case{WeaponAimMode::Scope, true}}) {
        SCOPED_TRACE(int(c.mode));
        weapon->AimMode = c.mode;
        player().WeaponInUse = weapon;
        player().IsAiming = true;
        runFor(1);
        // The test sets neither the aiming offset nor the field of view of 30, so these are what a
        // new weapon brings. The last part of the offset runs along the rig's forward, not the
        // gun's.
        Vec3 atWeapon =
            gun.position() + gun.right() * 0 + gun.up() * 0.1f + obj("Rig").forward() * -0.2f;
        if (c.view) {
            EXPECT_LT(distance(camera().position(), atWeapon), 1e-3f);
            EXPECT_NEAR(comp<Camera>("Rig/Camera").fieldOfView, 30, 0.01f);
        } else {
            EXPECT_GT(distance(camera().position(), atWeapon), 1);
            EXPECT_NEAR(comp<Camera>("Rig/Camera").fieldOfView, startFov, 0.01f);
        }
        player().IsAiming = false;
        runFor(1);
        EXPECT_NEAR(comp<Camera>("Rig/Camera").fieldOfView, startFov, 0.01f)
            << "eases back when not aiming";
    }
    // No weapon in use: no aiming view.
    player().WeaponInUse = nullptr;
    player().IsAiming = true;
    runFor(1);
    EXPECT_NEAR(comp<Camera>("Rig/Camera").fieldOfView, startFov, 0.01f);
}

} // namespace
} // namespace lh::test
