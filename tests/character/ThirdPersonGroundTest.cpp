#include <algorithm>

#include "character/CharacterScene.h"

namespace lh::test {

using ThirdPersonGroundTest = CharacterScene;

namespace {
constexpr float kStep = 0.02f; // one frame of this length is one physics step
} // namespace

// Ground steeper than 45 degrees slides: the first physics step on it only marks the slide, then
// the slide speed grows by gravity x step length every step.
TEST_F(ThirdPersonGroundTest, SlopesSteeperThan45Slide) {
    struct Case {
        float degrees, x;
        bool slides;
    };
    for (Case c : {Case{30, 8, false}, Case{45, 14, false}, Case{50, 20, true}}) {
        SCOPED_TRACE(c.degrees);
        load("Kit_Playground");
        float z = 8.8f;
        place({c.x, rampHeight(c.degrees, z) + 0.15f, z});
        engine->tick(kStep);
        EXPECT_NEAR(tpc().GroundAngle, c.degrees, 1e-3);
        EXPECT_EQ(tpc().IsSliding, c.slides);
        EXPECT_EQ(tpc().SlidingVelocity, 0);
        for (int i = 1; i <= 3; ++i) {
            engine->tick(kStep);
            EXPECT_NEAR(tpc().SlidingVelocity, c.slides ? -9.81f * kStep * i : 0, 1e-4) << i;
        }
    }
}

TEST_F(ThirdPersonGroundTest, LeavingTheSteepSlopeStopsTheSlideAtOnce) {
    place({20, rampHeight(50, 8.8f) + 0.1f, 8.8f});
    bool slid = false;
    for (int i = 0; i < 120 && (!slid || tpc().IsSliding); ++i) {
        tick();
        slid = slid || tpc().IsSliding;
    }
    ASSERT_TRUE(slid);
    EXPECT_FALSE(tpc().IsSliding);
    EXPECT_NEAR(tpc().GroundAngle, 0, 1e-3);
    EXPECT_LT(body().position().y, 0.3f) << "at the foot of the slope";
}

// Walking towards kerbs: a step between 0.05 and 0.55 high is climbed without a hop on top;
// a lower edge is walked over and a higher one blocks.
TEST_F(ThirdPersonGroundTest, Kerbs) {
    struct Case {
        const char* name;
        float x, height;
        bool climbs, onTop;
    };
    const Case cases[] = {
        {"0.04 edge", -8, 0.04f, false, true},
        {"0.3 kerb", -14, 0.3f, true, true},
        {"0.6 kerb", -20, 0.6f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load("Kit_Playground");
        place({c.x, 0, 2});
        tick(10);
        hold("Vertical");
        bool climbed = false;
        float highest = 0;
        for (int i = 0; i < 240; ++i) {
            tick();
            climbed = climbed || tpc().AdjustHeight;
            highest = std::max(highest, body().position().y);
        }
        EXPECT_EQ(climbed, c.climbs);
        EXPECT_FALSE(tpc().AdjustHeight) << "the climb has ended";
        Vec3 p = body().position();
        if (c.onTop) {
            EXPECT_NEAR(p.y, c.height, 0.01);
            EXPECT_GT(p.z, 7);
            EXPECT_LT(highest, c.height + 0.01) << "no hop on top";
        } else {
            EXPECT_NEAR(p.y, 0, 0.01);
            EXPECT_LT(p.z, 5 - kRadius + 0.02) << "stopped at the kerb";
        }
        EXPECT_TRUE(tpc().IsGrounded);
    }
}

// Down the 30 degree ramp the character stays grounded on every frame and its height follows
// the ramp; it does not bounce off it at the crest.
TEST_F(ThirdPersonGroundTest, DownTheRampWithoutJitter) {
    for (bool run : {false, true}) {
        SCOPED_TRACE(run ? "running" : "walking");
        load("Kit_Playground");
        place({8, 2, 5});
        tick(10);
        hold("Vertical");
        if (run) hold("Run");
        int airborne = 0, off = 0, frames = 0;
        float worst = 0;
        for (int i = 0; i < 360 && body().position().z < 11; ++i) {
            tick();
            airborne += !tpc().IsGrounded;
            Vec3 p = body().position();
            if (p.z < 8.4f || p.z > 11) continue;
            ++frames;
            // The capsule's round bottom touches the ramp 0.046 m above the point under it.
            float gap = p.y - rampHeight(30, p.z);
            worst = std::max(worst, std::fabs(gap - 0.046f));
            off += std::fabs(gap - 0.046f) > 0.03f;
        }
        EXPECT_GT(frames, 10);
        EXPECT_EQ(airborne, 0);
        EXPECT_EQ(off, 0) << "worst " << worst;
        EXPECT_GT(body().position().z, 11) << "reached the foot";
    }
}

TEST_F(ThirdPersonGroundTest, StandingOnARampDoesNotDrift) {
    struct Case {
        float degrees, x;
    };
    for (Case c : {Case{30, 8}, Case{45, 14}}) {
        SCOPED_TRACE(c.degrees);
        load("Kit_Playground");
        place({c.x, rampHeight(c.degrees, 9) + 0.15f, 9});
        runFor(0.5);
        Vec3 start = body().position();
        runFor(4);
        EXPECT_LT(distance(body().position(), start), 0.005f);
        EXPECT_TRUE(tpc().IsGrounded);
    }
}

// Running into a wall stops the character at its face: it neither sinks into it nor passes.
TEST_F(ThirdPersonGroundTest, RunningIntoWalls) {
    struct Case {
        const char* name;
        float x;
    };
    for (Case c : {Case{"0.5 m wall", 0}, Case{"0.1 m wall", 26}}) {
        SCOPED_TRACE(c.name);
        load("Kit_Playground");
        place({c.x, 0, 0});
        tick(10);
        hold("Vertical");
        hold("Run");
        float deepest = 0, fastest = 0;
        for (int i = 0; i < 300; ++i) {
            tick();
            deepest = std::max(deepest, body().position().z);
            fastest = std::max(fastest, rb().velocity.z);
        }
        EXPECT_GT(fastest, 3.5f) << "ran";
        EXPECT_LT(deepest, 8 - kRadius + 0.02f);
        EXPECT_GT(body().position().z, 8 - kRadius - 0.05f) << "at the wall";
        EXPECT_TRUE(tpc().WallInFront);
        EXPECT_LT(tpc().VelocityMultiplier, 0.05f) << "the wall brakes the speed factor";
    }
}

} // namespace lh::test
