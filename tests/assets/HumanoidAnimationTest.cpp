#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "platform/Bootstrap.h"
#include "platform/animation/AnimationFiles.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLibrary.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

// Hears the clip events the character answers, in order.
class HeardEvents : public Component {
  public:
    std::vector<std::string> heard;
    void roll() { heard.push_back("roll"); }
    void rollout() { heard.push_back("rollout"); }
    void ik() { heard.push_back("ik"); }
    void noik() { heard.push_back("noik"); }
    void nomove() { heard.push_back("nomove"); }
    void move() { heard.push_back("move"); }
    void Lpunch() { heard.push_back("Lpunch"); }
    void Rpunch() { heard.push_back("Rpunch"); }
    void uppunch() { heard.push_back("uppunch"); }
    void reload() { heard.push_back("reload"); }
    void bulletcasing() { heard.push_back("bulletcasing"); }
    void WeaponRecoil() { heard.push_back("WeaponRecoil"); }
    static void reflect(TypeBuilder<HeardEvents>& b) {
        b.op<&HeardEvents::roll>()
            .op<&HeardEvents::rollout>()
            .op<&HeardEvents::ik>()
            .op<&HeardEvents::noik>()
            .op<&HeardEvents::nomove>()
            .op<&HeardEvents::move>()
            .op<&HeardEvents::Lpunch>()
            .op<&HeardEvents::Rpunch>()
            .op<&HeardEvents::uppunch>()
            .op<&HeardEvents::reload>()
            .op<&HeardEvents::bulletcasing>()
            .op<&HeardEvents::WeaponRecoil>();
    }
};

const std::string kAssets = LONGHAUL_ASSETS_DIR;

// The character's animator parameters, each of its kind.
TEST(HumanoidFiles, EveryClipAndTheControllerLoadWithTheCharactersParameters) {
    std::set<std::string> files;
    for (auto& f : fs::directory_iterator(kAssets + "/animation/clips")) {
        std::string name = f.path().filename().string();
        name = name.substr(0, name.find('.'));
        files.insert(name);
        EXPECT_NO_THROW(readClipFile(f.path().string(), name)) << name;
    }
    AnimationLibrary library;
    std::shared_ptr<const AnimatorController> c;
    ASSERT_NO_THROW(c = readControllerFile(controllerPath(kAssets, "Humanoid"), kAssets, library));
    const std::pair<const char*, ParameterKind> params[] = {
        {"crouched", ParameterKind::Bool},      {"isgrounded", ParameterKind::Bool},
        {"jumping", ParameterKind::Bool},       {"running", ParameterKind::Bool},
        {"armed", ParameterKind::Bool},         {"driving", ParameterKind::Bool},
        {"bodyrotation", ParameterKind::Float}, {"vertical", ParameterKind::Float},
        {"horizontal", ParameterKind::Float},   {"velocity", ParameterKind::Float},
        {"die", ParameterKind::Trigger},        {"roll", ParameterKind::Trigger},
        {"punch", ParameterKind::Trigger},      {"reload", ParameterKind::Trigger},
        {"pullbolt", ParameterKind::Trigger},
    };
    EXPECT_EQ(c->parameters.size(), std::size(params));
    for (auto& [name, kind] : params) {
        int p = c->parameter(name);
        ASSERT_GE(p, 0) << name;
        EXPECT_EQ(c->parameters[size_t(p)].kind, kind) << name;
    }
    // Every clip shipped is played by some state.
    std::set<std::string> used;
    for (auto& clip : c->clips)
        used.insert(clip->name);
    EXPECT_EQ(used, files);
    // The armed layer poses the upper body only, so the legs keep walking under it.
    ASSERT_EQ(c->layers.size(), 2u);
    const BoneMask upper = c->layers[1].mask;
    EXPECT_TRUE(upper & boneBit(HumanBone::Spine));
    EXPECT_TRUE(upper & boneBit(HumanBone::RightHand));
    EXPECT_FALSE(upper & boneBit(HumanBone::Hips));
    EXPECT_FALSE(upper & boneBit(HumanBone::LeftUpperLeg));
}

// The humanoid on a stage of its own, its animator moving it by the clips' root curves.
class HumanoidAnimation : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.reset();
        registerAllTypes();
        TypeRegistry::get().add<HeardEvents>("HeardEvents");
        auto scenes = std::make_shared<SceneLibrary>(kAssets);
        std::string name =
            scenes->addSceneFile(std::string(LONGHAUL_FIXTURES_DIR) + "/assets/HumanoidStage.json");
        engine = bootstrap(scenes);
        engine->loadSceneNow(name);
        player = engine->find("Player");
        ASSERT_NE(player, nullptr);
        anim = player->getComponent<Animator>();
        events = player->getComponent<HeardEvents>();
        ASSERT_TRUE(anim && anim->hasController());
        anim->setBool("isgrounded", true);
    }
    void run(float seconds, const std::function<void()>& eachFrame = {}) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) {
            engine->tick(kFrame);
            if (eachFrame) eachFrame();
        }
    }
    Vec3 bone(HumanBone b) const { return anim->getBoneTransform(b)->position(); }
    // Whether `want` were heard in this order since the last call (others may come between).
    bool heardInOrder(std::vector<std::string> want) {
        size_t i = 0;
        for (auto& h : events->heard)
            if (i < want.size() && h == want[i]) ++i;
        events->heard.clear();
        return i == want.size();
    }

    std::unique_ptr<Engine> engine;
    SceneObject* player = nullptr;
    Animator* anim = nullptr;
    HeardEvents* events = nullptr;
};

// Each gait moves the character at the speed the character asks of it, and a foot that is down
// stays where it was put: the clip's steps and its root curve agree.
TEST_F(HumanoidAnimation, GaitsMoveAtTheirSpeedWithPlantedFeet) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> set;
        float speed;   // m/s the root curve carries the character
        float planted; // seconds each foot stays down at least
    };
    const Case cases[] = {
        {"walk", [](Animator& a) { a.setFloat("velocity", 0.5f); }, 1.5f, 0.3f},
        {"run", [](Animator& a) { a.setFloat("velocity", 1.5f); }, 4.5f, 0.1f},
        {"crouched walk",
         [](Animator& a) {
             a.setBool("crouched", true);
             a.setFloat("velocity", 0.5f);
         },
         1.5f, 0.3f},
        {"armed walk",
         [](Animator& a) {
             a.setBool("armed", true);
             a.setLayerWeight(1, 1);
             a.setFloat("vertical", 1.5f);
         },
         1.5f, 0.3f},
        {"armed run",
         [](Animator& a) {
             a.setBool("armed", true);
             a.setLayerWeight(1, 1);
             a.setFloat("vertical", 3.0f);
         },
         3.0f, 0.1f},
        {"armed strafe left",
         [](Animator& a) {
             a.setBool("armed", true);
             a.setLayerWeight(1, 1);
             a.setFloat("horizontal", -1.5f);
         },
         1.5f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.set(*anim);
        run(1.5f); // the cross-fades settle
        const float seconds = 2.5f;
        Vec3 start = player->position();
        std::vector<Vec3> feet[2];
        run(seconds, [&] {
            feet[0].push_back(bone(HumanBone::LeftFoot));
            feet[1].push_back(bone(HumanBone::RightFoot));
        });
        Vec3 travel = player->position() - start;
        EXPECT_NEAR(std::sqrt(travel.x * travel.x + travel.z * travel.z) / seconds, c.speed,
                    0.05f * c.speed);
        for (auto& track : feet) {
            float lowest = 1e9f;
            for (Vec3 p : track)
                lowest = std::min(lowest, p.y);
            EXPECT_NEAR(lowest, 0.08f, 0.01f); // the sole on the ground, not in it
            // Runs of frames with the foot down; the first and last may be cut by the window.
            std::vector<std::pair<size_t, size_t>> downs;
            for (size_t i = 0; i < track.size(); ++i) {
                bool down = track[i].y < lowest + 0.005f;
                if (down && (downs.empty() || downs.back().second != i))
                    downs.push_back({i, i + 1});
                else if (down)
                    downs.back().second = i + 1;
            }
            int whole = 0;
            for (auto [from, to] : downs) {
                if (from == 0 || to == track.size()) continue;
                ++whole;
                EXPECT_GE((to - from) * kFrame, c.planted);
                float slide = 0;
                for (size_t i = from; i < to; ++i) {
                    Vec3 d = track[i] - track[from];
                    slide = std::max(slide, std::sqrt(d.x * d.x + d.z * d.z));
                }
                EXPECT_LT(slide, 0.02f);
            }
            EXPECT_GE(whole, 2);
        }
    }
}

// "bodyrotation" +1 is a turn to the right (-1 to the left): the body leans into it, its head
// towards the inside of the turn.
TEST_F(HumanoidAnimation, WalkAndRunLeanIntoTurns) {
    struct Case {
        float velocity, bodyrotation, side; // side: where the head leans, +1 right, -1 left
    };
    const Case cases[] = {{0.5f, 0, 0}, {0.5f, 1, 1}, {0.5f, -1, -1},
                          {1.5f, 0, 0}, {1.5f, 1, 1}, {1.5f, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("velocity " + std::to_string(c.velocity) + " bodyrotation " +
                     std::to_string(c.bodyrotation));
        SetUp();
        anim->setFloat("velocity", c.velocity);
        anim->setFloat("bodyrotation", c.bodyrotation);
        run(1.5f);
        float sum = 0;
        int frames = 0;
        run(1.04f, [&] {
            sum += player->inverseTransformPoint(bone(HumanBone::Head)).x;
            ++frames;
        });
        float lean = sum / float(frames);
        if (c.side == 0)
            EXPECT_NEAR(lean, 0.0f, 0.02f);
        else
            EXPECT_GT(lean * c.side, 0.08f);
    }
}

// What a player does, and the state and events the character then gets from its clips.
TEST_F(HumanoidAnimation, ActionsPlayTheirStatesAndCallTheCharactersEvents) {
    EXPECT_EQ(anim->currentState(), "Idle");
    // Setting off walks; stopping stands and breathes again.
    anim->setFloat("velocity", 0.5f);
    run(0.5f);
    EXPECT_EQ(anim->currentState(), "Locomotion");
    anim->setFloat("velocity", 0.0f);
    run(0.5f);
    EXPECT_EQ(anim->currentState(), "Idle");

    anim->setTrigger("roll");
    run(0.2f);
    EXPECT_EQ(anim->currentState(), "Roll");
    run(1.2f);
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_TRUE(heardInOrder({"roll", "rollout"}));

    // A press during a punch chains the next one: jab, cross, uppercut.
    anim->setTrigger("punch");
    run(0.3f);
    EXPECT_EQ(anim->currentState(), "PunchLeft");
    anim->setTrigger("punch");
    run(0.35f);
    EXPECT_EQ(anim->currentState(), "PunchRight");
    anim->setTrigger("punch");
    run(0.4f);
    EXPECT_EQ(anim->currentState(), "PunchUp");
    run(1.0f);
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_TRUE(
        heardInOrder({"nomove", "Lpunch", "nomove", "Rpunch", "nomove", "uppunch", "move"}));

    anim->setBool("jumping", true);
    anim->setBool("isgrounded", false);
    run(0.3f);
    EXPECT_EQ(anim->currentState(), "Jump");
    anim->setBool("jumping", false);
    run(0.6f);
    EXPECT_EQ(anim->currentState(), "Fall");
    anim->setBool("isgrounded", true);
    run(0.1f);
    EXPECT_EQ(anim->currentState(), "Land");
    run(0.8f);
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_TRUE(heardInOrder({"nomove", "move"}));

    // Stepping off a ledge falls without a jump.
    anim->setBool("isgrounded", false);
    run(0.4f);
    EXPECT_EQ(anim->currentState(), "Fall");
    anim->setBool("isgrounded", true);
    run(1.0f);
    EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(HumanoidAnimation, PosturesFollowTheirFlagsAndDeathWinsOverAll) {
    struct Step {
        const char* flag;
        bool on;
        const char* state;
    };
    const Step steps[] = {
        {"crouched", true, "Crouch"},           {"armed", true, "Crouch"},
        {"crouched", false, "ArmedLocomotion"}, {"crouched", true, "Crouch"},
        {"crouched", false, "ArmedLocomotion"}, {"armed", false, "Idle"},
        {"driving", true, "Driving"},           {"driving", false, "Idle"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.flag) + (s.on ? " on" : " off"));
        anim->setBool(s.flag, s.on);
        run(0.8f); // through a second cross-fade where a posture passes locomotion
        EXPECT_EQ(anim->currentState(), s.state);
    }
    anim->setTrigger("roll");
    run(0.2f);
    anim->setTrigger("die");
    run(2.0f);
    EXPECT_EQ(anim->currentState(), "Death");
    EXPECT_TRUE(heardInOrder({"noik"}));
    // Dead, the body lies on the ground.
    EXPECT_LT(bone(HumanBone::Head).y, 0.4f);
    EXPECT_LT(bone(HumanBone::Hips).y, 0.3f);
}

// The get-ups the ragdoll plays by name end standing, with the move and hand events given back.
TEST_F(HumanoidAnimation, GettingUpEndsStandingAndGivesMovementBack) {
    for (const char* state : {"Get Up From Back", "Get Up From Belly"}) {
        SCOPED_TRACE(state);
        anim->play(state);
        run(0.1f);
        EXPECT_LT(bone(HumanBone::Hips).y, 0.5f);
        run(3.0f);
        EXPECT_EQ(anim->currentState(), "Idle");
        EXPECT_NEAR(bone(HumanBone::Head).y, 1.62f, 0.08f);
        EXPECT_TRUE(heardInOrder({"noik", "ik", "move"}));
    }
}

// The armed layer poses the arms over the walking legs, and plays the reload and the bolt.
TEST_F(HumanoidAnimation, TheArmedLayerReloadsAndWorksTheBoltOverTheLegs) {
    anim->setBool("armed", true);
    anim->setLayerWeight(1, 1);
    run(0.5f);
    EXPECT_EQ(anim->currentState(1), "ArmedMove");
    // The rifle is held up in front of the chest.
    Vec3 hand = bone(HumanBone::RightHand) - player->position();
    EXPECT_GT(hand.z, 0.15f);
    EXPECT_GT(hand.y, 1.0f);

    anim->setTrigger("reload");
    run(0.3f);
    EXPECT_EQ(anim->currentState(1), "Reload");
    run(2.0f);
    EXPECT_EQ(anim->currentState(1), "ArmedMove");
    EXPECT_TRUE(heardInOrder({"noik", "ik", "reload"}));

    anim->setTrigger("pullbolt");
    run(0.2f);
    EXPECT_EQ(anim->currentState(1), "PullBolt");
    run(1.0f);
    EXPECT_EQ(anim->currentState(1), "ArmedMove");
    EXPECT_TRUE(heardInOrder({"WeaponRecoil", "bulletcasing"}));
}

} // namespace
} // namespace lh::test
