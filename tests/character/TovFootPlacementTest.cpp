#include <algorithm>
#include <functional>
#include <string>

#include "character/TovFootPlacement.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Physics.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {
namespace {

// Humanoids standing still in the fixture, each over its own ground (x along the fixture):
// flat ground (0); the left foot over a 0.3 step (3); the left foot over a 0.7 ledge (6); on a
// kerb's edge with the right foot over the ground 0.3 below (9); a 30 degree ramp falling
// towards +z, faced down, up and across (18, 20, 22); a tread of the stairs (30); the left foot
// on a plank 0.2 high and the right one over nothing (70).
class TovFootPlacementTest : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        fresh();
    }

  public:
    using SceneFixture::obj;
    using SceneFixture::runFor;
    using SceneFixture::tick;
    void fresh() {
        loadFile(LONGHAUL_FIXTURES_DIR "/character/FootPlacement.json");
        // Standing: no character here to tell the animator so.
        for (Animator* a : engine->findObjectsOfType<Animator>())
            a->setBool("isgrounded", true);
    }
    TovFootPlacement& fp(const std::string& n) { return comp<TovFootPlacement>(n); }
    SceneObject& foot(const std::string& n, bool left) {
        return left ? *fp(n).LeftFoot : *fp(n).RightFoot;
    }
    SceneObject& hips(const std::string& n) { return obj(n + "/Hips"); }

    // How far the sole is above the ground under its heel and under its ball (m), and how far
    // it leans from that ground (degrees).
    struct Sole {
        float heel = 1, ball = 1, tilt = 90;
    };
    Sole sole(SceneObject& f) {
        Sole s;
        float* at[] = {&s.heel, &s.ball};
        Vec3 points[] = {f.transformPoint({0, -0.08f, -0.06f}),
                         f.transformPoint({0, -0.08f, 0.14f})};
        for (int i = 0; i < 2; ++i) {
            RaycastHit h;
            if (!Physics::raycast(points[i] + Vec3::up() * 0.5f, Vec3::down(), 3,
                                  Physics::mask({"Terrain"}), h))
                continue;
            *at[i] = dot(h.normal, points[i] - h.point);
            if (i == 0) s.tilt = angleBetween(f.up(), h.normal);
        }
        return s;
    }
    void expectPlanted(SceneObject& f) {
        Sole s = sole(f);
        EXPECT_NEAR(s.heel, 0, 0.02f) << f.name << " heel";
        EXPECT_NEAR(s.ball, 0, 0.02f) << f.name << " ball";
        EXPECT_LT(s.tilt, 5) << f.name;
    }
};

TEST_F(TovFootPlacementTest, StandingPlantsTheFeetAndLowersTheBodyToTheLowerOne) {
    struct Case {
        const char* name;
        bool leftPlanted; // false: a foothold too high, the foot stays at the body's ground
        float offset;     // BodyPositionOffset, m
    };
    const Case cases[] = {
        {"OnFlat", true, 0},
        {"OneFootUp", true, 0},
        {"BesideLedge", false, 0},
        {"OnKerbEdge", true, -0.3f},
        {"RampDown", true, 0},
        {"RampUp", true, 0},
        {"RampAcross", true, -0.0635f},
        {"OnStairs", true, 0},
    };
    tick(60);
    // Standing still, the feet hold: the goals and the feet move less than 2 mm a frame.
    Vec3 last[std::size(cases)][4];
    float moved = 0;
    for (int frame = 0; frame < 30; ++frame) {
        tick();
        for (size_t c = 0; c < std::size(cases); ++c) {
            Animator& a = *fp(cases[c].name).anim;
            Vec3 now[4] = {
                a.getIKPosition(AvatarIKGoal::LeftFoot), a.getIKPosition(AvatarIKGoal::RightFoot),
                foot(cases[c].name, true).position(), foot(cases[c].name, false).position()};
            for (int i = 0; i < 4; ++i) {
                if (frame > 0) moved = std::max(moved, distance(now[i], last[c][i]));
                last[c][i] = now[i];
            }
        }
    }
    EXPECT_LT(moved, 0.002f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TovFootPlacement& f = fp(c.name);
        EXPECT_TRUE(f.LeftHit && f.RightHit);
        EXPECT_NEAR(f.TransitionIKtoFKWeight, 1, 0.01f);
        EXPECT_NEAR(f.BodyPositionOffset, c.offset, 0.01f);
        EXPECT_NEAR(f.LastBodyPositionY, hips(c.name).position().y, 1e-4f) << "applied";
        expectPlanted(foot(c.name, false));
        if (c.leftPlanted) {
            expectPlanted(foot(c.name, true));
        } else {
            float ground = obj(c.name).position().y;
            EXPECT_NEAR(f.SmothedLeftFootPosition.y, ground + f.FootHeight, 0.01f);
            EXPECT_NEAR(foot(c.name, true).position().y, ground + f.FootHeight, 0.01f)
                << "inside the ledge";
        }
    }
}

// The switches the character writes, and the cases where the goals are left alone.
TEST_F(TovFootPlacementTest, Switches) {
    struct Case {
        const char* name;
        const char* who;
        std::function<void(TovFootPlacement&)> change;
        float seconds; // after the change
        std::function<void(TovFootPlacementTest&, TovFootPlacement&)> check;
    };
    const float standing = 1.2f + 0.08f - 0.015f; // hips above the feet's ground in the pose
    const Case cases[] = {
        {"SmoothIKTransition off fades the feet out", "OneFootUp",
         [](TovFootPlacement& f) { f.SmoothIKTransition = false; }, 0.5f,
         [](TovFootPlacementTest& t, TovFootPlacement& f) {
             EXPECT_LT(f.TransitionIKtoFKWeight, 0.1f);
             EXPECT_NEAR(t.foot("OneFootUp", true).position().y, 0.08f, 0.01f) << "animated";
         }},
        {"SmoothIKTransition on again plants them", "OneFootUp",
         [](TovFootPlacement& f) { f.SmoothIKTransition = false; }, 0.5f,
         [](TovFootPlacementTest& t, TovFootPlacement& f) {
             f.SmoothIKTransition = true;
             t.tick(60);
             t.expectPlanted(t.foot("OneFootUp", true));
         }},
        {"BlockBodyPositioning holds the body for half a second", "OnKerbEdge",
         [](TovFootPlacement& f) { f.BlockBodyPositioning = true; }, 0.3f,
         [=](TovFootPlacementTest& t, TovFootPlacement& f) {
             EXPECT_TRUE(f.BlockBodyPositioning);
             EXPECT_NEAR(t.hips("OnKerbEdge").position().y, 0.3f + standing - 0.28f, 0.02f);
             t.runFor(0.3f);
             EXPECT_FALSE(f.BlockBodyPositioning) << "cleared once ground was found";
             t.runFor(0.6f);
             EXPECT_NEAR(f.BodyPositionOffset, -0.3f, 0.01f);
             t.expectPlanted(t.foot("OnKerbEdge", false));
         }},
        {"EnableDynamicBodyPlacing off raises the body to the animation", "OnKerbEdge",
         [](TovFootPlacement& f) { f.EnableDynamicBodyPlacing = false; }, 0.6f,
         [=](TovFootPlacementTest& t, TovFootPlacement& f) {
             EXPECT_NEAR(t.hips("OnKerbEdge").position().y, f.Animation_Y_BodyPosition, 0.01f);
             EXPECT_GT(t.sole(t.foot("OnKerbEdge", false)).heel, 0.2f) << "short of the ground";
         }},
        {"JustCalculateBodyPosition computes and leaves the body", "OnKerbEdge",
         [](TovFootPlacement& f) { f.JustCalculateBodyPosition = true; }, 0.1f,
         [=](TovFootPlacementTest& t, TovFootPlacement& f) {
             EXPECT_NEAR(t.hips("OnKerbEdge").position().y, f.Animation_Y_BodyPosition, 1e-4f);
             // A frame's first easing step towards 0.3 lower, as nothing was moved before it.
             EXPECT_NEAR(f.GetCalculatedAnimatorCenterOfMass().y,
                         f.Animation_Y_BodyPosition - 0.3f * 10 * kFrame, 0.005f);
         }},
        {"No ground under the right foot: no goals", "RightOverVoid", [](TovFootPlacement&) {},
         0.5f,
         [](TovFootPlacementTest& t, TovFootPlacement& f) {
             EXPECT_TRUE(f.LeftHit);
             EXPECT_FALSE(f.RightHit);
             EXPECT_NEAR(t.foot("RightOverVoid", true).position().y, 0.08f, 0.01f)
                 << "not lifted onto the plank";
         }},
        {"KeepCharacterOnGround lowers the root onto the ground", "OnFlat",
         [](TovFootPlacement& f) {
             f.KeepCharacterOnGround = true;
             f.object().setPosition({0, 0.15f, 0});
         },
         1.0f,
         [](TovFootPlacementTest& t, TovFootPlacement& f) {
             EXPECT_NEAR(t.obj("OnFlat").position().y, -f.BodyHeightPosition, 0.005f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        tick(60);
        TovFootPlacement& f = fp(c.who);
        c.change(f);
        runFor(c.seconds);
        c.check(*this, f);
    }
}

// The four hidden helpers, made once at the first frame: the two ground markers at the feet
// and each foot's own axes under its bone.
TEST_F(TovFootPlacementTest, MakesItsMarkersAtTheFirstFrame) {
    tick();
    TovFootPlacement& f = fp("OnFlat");
    ASSERT_TRUE(f.LeftFoot && f.RightFoot && f.LeftFootPlaceBase && f.RightFootPlaceBase &&
                f.LeftFootBase_UP && f.RightFootBase_UP);
    EXPECT_EQ(f.LeftFoot.get(), f.anim->getBoneTransform(HumanBone::LeftFoot));
    EXPECT_EQ(f.LeftFootPlaceBase->name, "Left Foot Position");
    EXPECT_EQ(f.RightFootPlaceBase->name, "Right Foot Position");
    EXPECT_EQ(f.LeftFootBase_UP->parent(), f.LeftFoot.get());
    EXPECT_EQ(f.RightFootBase_UP->parent(), f.RightFoot.get());
    for (SceneObject* o : {f.LeftFootPlaceBase.get(), f.RightFootPlaceBase.get(),
                           f.LeftFootBase_UP.get(), f.RightFootBase_UP.get()})
        EXPECT_TRUE(o->hidden) << o->name;
    EXPECT_FALSE(f.Started);
    runFor(0.15);
    EXPECT_TRUE(f.Started);
    EXPECT_EQ(f.GroundLayers.bits, Physics::mask({"Terrain"}));
}

} // namespace
} // namespace lh::test
