/*
 * Checks how the rig bends the engine's time scale: a slow motion started by call or by key, its
 * climb back to 1 on real time, and the freeze at scale 0 that it must leave alone. Cases within a
 * test share one loaded scene, so what a case changes has to be back at its start value before the
 * next one.
 */
#include "camera/CamPivotController.h"
#include "platform/input/Input.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {
namespace {

class SlowMotion : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadFile(LONGHAUL_FIXTURES_DIR "/camera/Follow.json");
        tick();
    }
    CamPivotController& pivot() { return comp<CamPivotController>("Rig"); }
    Time& time() { return engine->time; }
};

TEST_F(SlowMotion, ClimbsBackOnRealTimeAndEndsAfterFortyPercentOfItsLength) {
    struct Case {
        float scale, length;
    };
    for (Case c : {Case{0.1f, 10}, Case{0.1f, 4}, Case{0.25f, 5}}) {
        SCOPED_TRACE(testing::Message() << c.scale << " for " << c.length << " s");
        pivot().DoSlowMotion(c.scale, c.length);
        EXPECT_FLOAT_EQ(time().timeScale, c.scale);
        EXPECT_FLOAT_EQ(time().fixedDeltaTime, c.scale * 0.02f);
        EXPECT_FLOAT_EQ(pivot().SlowDownFactor, c.scale);
        EXPECT_FLOAT_EQ(pivot().SlowDownLenght, c.length);

        // The scale climbs by 1/length per real second; the fixed step stays until the end.
        double scaledAtStart = time().time;
        double realAtStart = time().unscaledTime;
        runFor(1);
        EXPECT_NEAR(time().timeScale, c.scale + 1 / c.length, 0.01f);
        EXPECT_FLOAT_EQ(time().fixedDeltaTime, c.scale * 0.02f);

        // The end comes after length x 0.4 s of scaled time and snaps both back.
        while (time().fixedDeltaTime != 0.02f && time().unscaledTime - realAtStart < 30)
            tick();
        // The loop above ends once the fixed step is exactly 0.02 again, or after 30 real seconds
        // so that a missing end fails here instead of hanging.
        EXPECT_NEAR(time().time - scaledAtStart, c.length * 0.4, 0.02);
        EXPECT_FLOAT_EQ(time().timeScale, 1);
        EXPECT_FLOAT_EQ(pivot().SlowDownFactor, 1);
        EXPECT_FLOAT_EQ(pivot().SlowDownLenght, 1);
        // A = s + t/L over real time t: the scaled time to the end is s t + t^2 / (2 L).
        double a = 1 / (2.0 * c.length), b = c.scale, k = -c.length * 0.4;
        // The positive root is the real time to the end. For 0.1 over 10 s it is (-0.1 + 0.9) /
        // 0.1 = 8 s; the scale has then climbed to 0.9 and snaps to 1.
        double t = (-b + std::sqrt(b * b - 4 * a * k)) / (2 * a);
        EXPECT_NEAR(time().unscaledTime - realAtStart, t, 0.05);
    }
}

TEST_F(SlowMotion, AnyScaleBelowOneClimbsBackWhileEnabledButAFreezeHolds) {
    struct Case {
        float start;
        bool enabled, active;
        float after; // time scale one real second later
    };
    for (Case c :
         {Case{0.05f, true, true, 1}, Case{0.5f, true, true, 1}, Case{0.5f, false, true, 0.5f},
          Case{0.5f, true, false, 0.5f}, Case{0, true, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.start << (c.enabled ? " enabled" : " disabled")
                                        << (c.active ? " active" : " inactive"));
        pivot().EnableSlowmotion = c.enabled;
        obj("Rig").setActive(c.active);
        // Written straight to the clock, without DoSlowMotion. With SlowDownLenght at 1 the scale
        // climbs by 1 per real second, so 0.5 reaches 1 after half a second and is held there.
        time().timeScale = c.start;
        runFor(0.5);
        if (c.enabled && c.active && c.start > 0) {
            EXPECT_NEAR(time().timeScale, c.start + 0.5f, 0.02f);
        }
        runFor(0.5);
        EXPECT_NEAR(time().timeScale, c.after, 1e-4f) << "never above 1";
        obj("Rig").setActive(true);
        pivot().EnableSlowmotion = true;
        time().timeScale = 1;
    }
}

TEST_F(SlowMotion, TheLKeyStartsTenSecondsAtOneTenthOnlyWhileEnabled) {
    auto& input = Input::current();
    // Disabled comes first because the enabled pass leaves a slow motion running, which would
    // break the check for 1 on press.
    for (bool enabled : {false, true}) {
        pivot().EnableSlowmotion = enabled;
        input.setKey("L", true);
        tick();
        EXPECT_FLOAT_EQ(time().timeScale, 1) << "on release, not on press";
        input.setKey("L", false);
        tick();
        EXPECT_FLOAT_EQ(time().timeScale, enabled ? 0.1f : 1);
        EXPECT_FLOAT_EQ(time().fixedDeltaTime, enabled ? 0.002f : 0.02f);
        EXPECT_FLOAT_EQ(pivot().SlowDownLenght, enabled ? 10 : 1);
    }

    // Under a freeze neither the key nor anyone else starts a slow motion.
    pivot().DisableSlowmotion();
    time().timeScale = 0;
    input.setKey("L", true);
    tick();
    input.setKey("L", false);
    tick();
    pivot().DoSlowMotion(0.1f, 5);
    EXPECT_FLOAT_EQ(time().timeScale, 0);
    EXPECT_FLOAT_EQ(time().fixedDeltaTime, 0.02f);
    EXPECT_FLOAT_EQ(pivot().SlowDownLenght, 1);
}

} // namespace
} // namespace lh::test
