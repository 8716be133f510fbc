#include "tests/platform/animation/AnimatorRig.h"

namespace lh::test {
namespace {

using AnimatorEvents = AnimatorRig;

using Events = std::vector<std::string>;

// Idle (a 1 s loop) marks "step" at 0.5 s: once per pass, however the frames fall.
TEST_F(AnimatorEvents, AMarkFiresOncePerPassHoweverTheStepsFall) {
    struct Case {
        const char* what;
        std::vector<float> steps;
        size_t heard;
    } cases[] = {
        {"frames up to the mark", {0.49f}, 0},
        {"frames over the mark", {0.25f, 0.3f}, 1},
        {"a step landing on the mark, then on to the end", {0.5f, 0.5f}, 1},
        {"a whole pass in frames", std::vector<float>(60, kFrame), 1},
        {"over the wrap into the next pass", std::vector<float>(120, kFrame), 2},
        {"one step over two passes", {2.2f}, 2},
        {"a step exactly onto the next mark", {0.5f, 1.0f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot();
        events().clear();
        for (float dt : c.steps)
            booted->tick(dt);
        EXPECT_EQ(events(), Events(c.heard, "step:0"));
    }
}

TEST_F(AnimatorEvents, AClipThatDoesNotLoopFiresItsMarksOnce) {
    boot();
    Animator& a = animator();
    a.play("Die"); // marks "died" with "dead" at its very end
    run(3);
    EXPECT_EQ(events(), Events{"died:dead"});

    events().clear();
    a.play("Jump");
    booted->tick(0.4f); // over the mark at 0.25 s in one step
    booted->tick(0.4f); // beyond the end, and out through the exit time
    EXPECT_EQ(events(), Events{"jumped"});
}

// The state fading out keeps its clock and its events until the fade ends; the state fading in
// fires from its start.
TEST_F(AnimatorEvents, BothStatesOfACrossFadeFire) {
    boot();
    Animator& a = animator();
    run(0.4f);
    ASSERT_TRUE(events().empty());
    a.setFloat("speed", 1); // Move: all Walk, marks "step" 1 at 0 and 2 at 0.5 s
    run(0.2f);
    ASSERT_TRUE(a.isInTransition());
    EXPECT_EQ(events(), (Events{"step:1", "step:0"}))
        << "Walk's start, then Idle's mark at 0.5 s while it fades out";
    run(0.4f);
    EXPECT_EQ(events(), (Events{"step:1", "step:0", "step:2"}));
}

TEST_F(AnimatorEvents, AnEventReachesTheEnabledComponentsOfTheAnimatorsObjectOnly) {
    boot(R"([{"name": "Rig", "components": [{"type": "Animator", "controller": "Test"},
                                            {"type": "EventListener"}, {"type": "EventListener"},
                                            {"type": "EventListener", "enabled": false}],
              "children": [{"name": "Child", "components": [{"type": "EventListener"}]}]}])");
    run(0.55f);
    EXPECT_EQ(events(), (Events{"step:0", "step:0"}));
}

// An event that plays another state stops the marks of the one it left.
TEST_F(AnimatorEvents, AnEventThatChangesTheStateEndsTheOldStatesMarks) {
    class Switcher : public Component {
      public:
        void step(int foot) {
            events().push_back("step:" + std::to_string(foot));
            getComponent<Animator>()->play("Idle");
        }
        static void reflect(TypeBuilder<Switcher>& b) { b.op<&Switcher::step>(); }
    };
    TypeRegistry::get().add<Switcher>("AnimatorTestSwitcher");
    boot(R"([{"name": "Rig", "components": [{"type": "Animator", "controller": "Test",
                                             "state": "Move"},
                                            {"type": "AnimatorTestSwitcher"}]}])");
    animator().setFloat("speed", 1);
    booted->tick(0.7f); // over Walk's marks at 0 and 0.5 s
    EXPECT_EQ(events(), Events{"step:1"});
    EXPECT_EQ(animator().state, "Idle");
}

} // namespace
} // namespace lh::test
