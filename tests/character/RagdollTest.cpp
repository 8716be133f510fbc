#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "character/AdvancedRagdollController.h"
#include "character/ThirdPersonController.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {
namespace {

// The character with its ragdoll on a large flat ground (top at y = 0), a "RagdollZone" at
// z = 5..7 and an inactive 5 kg ball. TimeToGetUp is 1 s.
class Ragdoll : public SceneFixture {
  public: // for the tables of cases
    using SceneFixture::runFor;
    using SceneFixture::tick;
    void SetUp() override {
        SceneFixture::SetUp();
        loadFile(std::string(LONGHAUL_FIXTURES_DIR) + "/character/Ragdoll.json");
        tick(2); // the joints are made in the first physics step (in the second frame)
    }
    AdvancedRagdollController& rag() { return comp<AdvancedRagdollController>("Character"); }
    ThirdPersonController& tpc() { return comp<ThirdPersonController>("Character"); }
    Animator& anim() { return comp<Animator>("Character"); }
    SceneObject& hips() { return obj("Character/Hips"); }
    std::vector<Rigidbody*> bodies() { return hips().getComponentsInChildren<Rigidbody>(); }
    std::vector<Joint*> joints() { return hips().getComponentsInChildren<Joint>(); }
    // The hips lie still (no speed for a frame): the rest timer has started.
    bool resting() { return rag().isInvoking("SetWaitStablePositionInvoked"); }
    Input& input() { return *engine->servers().input; }
    // Goes limp now, moving along its forward at `speed` (m/s).
    void fall(float speed) {
        rag().State = RagdollState::Ragdolled;
        comp<Rigidbody>("Character").velocity = obj("Character").forward() * speed;
        rag().RagdollStatesController();
    }
    bool lyingFlat() {
        return hips().position().y < 0.3f &&
               obj("Character/Hips/Spine/Chest/UpperChest/Neck/Head").position().y < 0.3f;
    }
    float worstStretch() {
        float worst = 0;
        for (Joint* j : joints())
            worst = std::max(worst, j->separation());
        return worst;
    }
    // Runs until `until` holds, at most `seconds`; false if it never did.
    template <class F> bool runUntilTrue(float seconds, F until) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            if (until()) return true;
            tick();
        }
        return until();
    }
};

TEST_F(Ragdoll, RigIsHumanSized) {
    std::vector<Rigidbody*> b = bodies();
    ASSERT_GE(b.size(), 11u) << "hips, spine, head, upper and lower arms and legs";
    float lightest = 1e9f, heaviest = 0;
    for (Rigidbody* r : b) {
        lightest = std::min(lightest, r->mass);
        heaviest = std::max(heaviest, r->mass);
        EXPECT_TRUE(r->isKinematic) << r->object().name << " follows the animation at first";
        EXPECT_EQ(r->object().layer, 10) << r->object().name;
    }
    EXPECT_LE(heaviest, 10 * lightest);
    ASSERT_EQ(joints().size(), b.size() - 1) << "every body but the hips hangs on another";
    for (Joint* j : joints())
        EXPECT_TRUE(j->id()) << j->object().name << " is made";
    EXPECT_EQ(rag().bones.size(), rag().AllBones.size());
    EXPECT_EQ(rag().RagdollBones.size(), b.size());
}

// Going down with the momentum of a walk or a run, as in the ragdoll zone: once it lies flat it
// is still within 2 s, every bone.
TEST_F(Ragdoll, LiesStillOnFlatGround) {
    struct Case {
        const char* name;
        float yaw, speed;
    };
    for (const Case& c : {Case{"walking", 0, 1.5f}, Case{"running", 90, 4.5f}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        obj("Character").setRotation(Quat::euler(0, c.yaw, 0));
        tick();
        rag().TimeToGetUp = 100;
        fall(c.speed);
        ASSERT_TRUE(runUntilTrue(3, [&] { return lyingFlat(); })) << "it lies down";
        runFor(2);
        std::vector<Rigidbody*> b = bodies();
        std::vector<Vec3> at;
        for (Rigidbody* r : b) {
            EXPECT_LT(r->angularVelocity.magnitude(), 0.05f) << r->object().name;
            at.push_back(r->object().position());
        }
        runFor(1);
        for (size_t i = 0; i < b.size(); ++i) {
            EXPECT_LT(distance(b[i]->object().position(), at[i]), 0.001f) << b[i]->object().name;
            EXPECT_GT(b[i]->object().position().y, 0) << "above the ground";
        }
    }
}

// Violence: the rig stays in one piece and comes to rest.
TEST_F(Ragdoll, StaysWholeWhenHitHardOrDroppedFromHigh) {
    struct Case {
        const char* name;
        float height;    // m the character starts above the ground
        float ballSpeed; // m/s of the 5 kg ball thrown at its chest; 0: none
    };
    for (const Case& c : {Case{"hit at 100 m/s", 0, 100}, Case{"dropped from 30 m", 30, 0}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        rag().TimeToGetUp = 100;
        obj("Character").setPosition({0, c.height, 0});
        fall(0);
        tick();
        if (c.ballSpeed > 0) {
            SceneObject& ball = obj("Ball");
            ball.setActive(true);
            ball.getComponent<Rigidbody>()->setVelocity({0, 0, c.ballSpeed});
        }
        float worst = 0;
        bool finite = true;
        int landed = -1;
        for (int i = 0; i < 60 * 6 && (landed < 0 || i < landed + 60 * 3); ++i) {
            tick();
            worst = std::max(worst, worstStretch());
            for (Rigidbody* r : bodies()) {
                Vec3 p = r->object().position();
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
            }
            if (landed < 0 && hips().position().y < 0.4f) landed = i;
        }
        EXPECT_TRUE(finite);
        EXPECT_GE(landed, 0) << "it came down";
        EXPECT_LT(worst, 0.05f) << "no joint pulled apart";
        for (Rigidbody* r : bodies()) {
            EXPECT_LT(r->velocity.magnitude(), 0.1f) << r->object().name << " settles";
            EXPECT_GT(r->object().position().y, -0.05f) << r->object().name << " above ground";
        }
    }
}

// The states in turn and what each holds, with the rest timer (1 s here) and the blend (0.5 s).
TEST_F(Ragdoll, StatesFollowTheirTimers) {
    fall(1.5f);
    EXPECT_EQ(rag().State, RagdollState::Ragdolled);
    EXPECT_TRUE(rag().RagdollEnabled);
    EXPECT_FALSE(anim().enabled());
    EXPECT_TRUE(tpc().DisableAllMove);
    EXPECT_EQ(hips().parent(), nullptr) << "the hips are a root while ragdolled";
    tick();
    for (Rigidbody* r : bodies())
        EXPECT_FALSE(r->isKinematic) << r->object().name;

    ASSERT_TRUE(runUntilTrue(4, [&] { return resting(); })) << "the hips come to rest";
    const double restAt = engine->time.time;
    ASSERT_TRUE(runUntilTrue(2, [&] { return rag().State != RagdollState::Ragdolled; }));
    EXPECT_NEAR(engine->time.time - restAt, rag().TimeToGetUp, 1.5 / 60);
    // The delayed call comes after the frame update; the next one stores the pose and gets up.
    EXPECT_EQ(rag().State, RagdollState::WaitStablePosition);
    tick();
    EXPECT_EQ(rag().State, RagdollState::BlendToAnim);
    EXPECT_EQ(hips().parent(), &obj("Character"));
    EXPECT_TRUE(anim().enabled());
    EXPECT_FALSE(rag().RagdollEnabled);
    EXPECT_TRUE(tpc().DisableAllMove) << "until the get-up clip says move";
    tick();
    for (Rigidbody* r : bodies())
        EXPECT_TRUE(r->isKinematic) << r->object().name;

    const double blendFrom = engine->time.time - 1.0 / 60;
    ASSERT_TRUE(runUntilTrue(1, [&] { return rag().State == RagdollState::Animated; }));
    EXPECT_NEAR(engine->time.time - blendFrom, 1 / rag().BlendSpeed, 1.5 / 60);
    ASSERT_TRUE(runUntilTrue(3, [&] { return !tpc().DisableAllMove; }))
        << "the get-up clip's move event gives the controls back";
    EXPECT_LT(std::fabs(obj("Character").up().y - 1), 1e-4f) << "standing upright";
}

TEST_F(Ragdoll, WithoutBlendSpeedTheBlendNeverEnds) {
    rag().BlendSpeed = 0;
    fall(1.5f);
    ASSERT_TRUE(runUntilTrue(6, [&] { return rag().State == RagdollState::BlendToAnim; }));
    runFor(2);
    EXPECT_EQ(rag().State, RagdollState::BlendToAnim);
    EXPECT_EQ(rag().BlendAmount, 1);
}

// The get-up starts in the resting pose and leaves it smoothly.
TEST_F(Ragdoll, GetUpBlendHasNoPop) {
    fall(1.5f);
    std::vector<SceneObject*> parts;
    for (const Ref<SceneObject>& b : rag().AllBones)
        parts.push_back(b.get());
    std::vector<Vec3> before(parts.size());
    auto keep = [&] {
        for (size_t i = 0; i < parts.size(); ++i)
            before[i] = parts[i]->position();
    };
    keep();
    ASSERT_TRUE(runUntilTrue(6, [&] {
        if (rag().State != RagdollState::BlendToAnim) keep();
        return rag().State == RagdollState::BlendToAnim;
    }));
    // The first frame of the blend is the snapshot, bone by bone.
    for (const BoneTransformInfo& b : rag().bones) {
        SCOPED_TRACE(b.Transform->name);
        EXPECT_LT(distance(b.Transform->localPosition(), b.StoredPosition), 1e-5f);
        EXPECT_LT(angleBetween(b.Transform->localRotation(), b.StoredRotation), 0.01f);
    }
    float jump = 0;
    std::string where;
    for (int frame = 0; frame < 60; ++frame) {
        for (size_t i = 0; i < parts.size(); ++i) {
            float d = distance(parts[i]->position(), before[i]);
            if (d > jump) jump = d, where = parts[i]->name;
        }
        keep();
        tick();
    }
    EXPECT_LT(jump, 0.05f) << where << " jumps between two frames";
}

// Face down the hips' forward ray meets the ground: the belly clip, the root facing the head.
TEST_F(Ragdoll, GetsUpFromTheSideItLiesOn) {
    struct Case {
        const char* name;
        float speed; // along the character's forward
        bool belly;
        const char* state;
    };
    for (const Case& c : {Case{"falls forward", 2, true, "Get Up From Belly"},
                          Case{"falls backward", -2, false, "Get Up From Back"}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        fall(c.speed);
        ASSERT_TRUE(runUntilTrue(6, [&] { return rag().State == RagdollState::BlendToAnim; }));
        EXPECT_EQ(rag().GetUpFromBelly, c.belly);
        EXPECT_EQ(anim().state, c.state);
        // The root faces from the hips to the head lying face down, the other way face up.
        Vec3 along =
            obj("Character/Hips/Spine/Chest/UpperChest/Neck/Head").position() - hips().position();
        along.y = 0;
        float facing = dot(obj("Character").forward(), along.normalized());
        if (c.belly)
            EXPECT_GT(facing, 0.9f);
        else
            EXPECT_LT(facing, -0.9f);
    }
}

// What starts a ragdoll, and what does not.
TEST_F(Ragdoll, ZoneDeathAndKeyStartIt) {
    struct Case {
        const char* name;
        void (*act)(Ragdoll&);
        bool ragdolled;
        float timeToGetUp;
        const char* log;
    };
    for (const Case& c : {
             Case{"walking into the zone",
                  [](Ragdoll& t) {
                      t.input().setValue("Vertical", 1);
                      t.runFor(4);
                  },
                  true, 1, "Ragdolled"},
             Case{"dying with RagdollWhenDie",
                  [](Ragdoll& t) {
                      t.tpc().RagdollWhenDie = true;
                      t.tpc().Health = 0;
                      t.tick(2);
                  },
                  true, 900, nullptr},
             Case{"dying without it",
                  [](Ragdoll& t) {
                      t.tpc().Health = 0;
                      t.tick(2);
                  },
                  false, 1, nullptr},
             Case{"key G, not allowed",
                  [](Ragdoll& t) {
                      t.input().setKey("G", true);
                      t.tick(2);
                  },
                  false, 1, nullptr},
             Case{"key G, allowed",
                  [](Ragdoll& t) {
                      t.rag().RagdollWhenPressKeyG = true;
                      t.input().setKey("G", true);
                      t.tick(2);
                  },
                  true, 1, nullptr},
         }) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.act(*this);
        EXPECT_EQ(rag().State == RagdollState::Ragdolled, c.ragdolled);
        EXPECT_EQ(rag().RagdollEnabled, c.ragdolled);
        EXPECT_EQ(rag().TimeToGetUp, c.timeToGetUp);
        const auto& lines = Log::lines();
        bool logged =
            c.log && std::find(lines.begin(), lines.end(), std::string(c.log)) != lines.end();
        EXPECT_EQ(logged, c.log != nullptr);
    }
}

} // namespace
} // namespace lh::test
