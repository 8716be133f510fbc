/*
 * Tests how a clip's root curve moves and turns the object that carries the Animator. The rig is a
 * single object already in the walking state and turned to face +x, so forward motion shows up as
 * x. Tests run it for a known time and compare the distance with the clip's speed, or add a
 * component that takes over the motion through its own hook and sums what it was given.
 */
#include "tests/platform/animation/AnimatorRig.h"

namespace lh::test {
namespace {

// Takes the animator's root motion in its own hook, as a character does.
class RootMover : public Component {
  public:
    Vec3 moved;
    // The second counter covers just those calls that arrive during a fixed physics step.
    int calls = 0, inPhysicsStep = 0;
    void onAnimatorMove() override {
        // Adds up the motion without moving the object, so a test can tell who received it.
        moved += getComponent<Animator>()->deltaPosition();
        ++calls;
        if (engine().time.inFixedStep) ++inPhysicsStep;
    }
};

class AnimatorRootMotion : public AnimatorRig {
  protected:
    void SetUp() override {
        AnimatorRig::SetUp();
        TypeRegistry::get().add<RootMover>("RootMover");
    }
    // A rig turned to face +x that walks: Walk's root moves 1 m a second forwards.
    Engine& walker(const std::string& extra = "") {
        // The extra text lands inside the Animator's JSON object and the mover text after its
        // closing brace, as another component. Both must therefore start with a comma when not
        // empty.
        Engine& e = boot(R"([{"name": "Rig", "rotation": [0, 90, 0], "components": [
            {"type": "Animator", "controller": "Test", "state": "Move", "applyRootMotion": true)" +
                         extra + "}" + mover_ + "]}]");
        animator().setFloat("speed", speed_);
        return e;
    }
    std::string mover_;
    float speed_ = 1;
};

TEST_F(AnimatorRootMotion, TheRootCurveMovesTheObjectAlongItsFacing) {
    walker();
    run(0.5f);
    Vec3 p = booted->find("Rig")->position();
    EXPECT_NEAR(p.x, 0.5f, 0.02f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    EXPECT_NEAR(animator().velocity().x, 1, 0.01f);
    EXPECT_NEAR(animator().deltaPosition().x, kFrame, 1e-4f);
    run(1.0f);
    // Half a second plus one more at 1 m/s; a loop that jumped back at its wrap would fall short.
    EXPECT_NEAR(booted->find("Rig")->position().x, 1.5f, 0.02f) << "on over the loop's wrap";
}

TEST_F(AnimatorRootMotion, StatesWeighTheRootMotionOfTheirMotions) {
    // Half of 0 m/s plus half of 1 m/s gives 0.5 m in the second that follows.
    speed_ = 0.5f; // half Idle (no root curve), half Walk
    walker();
    run(1);
    EXPECT_NEAR(booted->find("Rig")->position().x, 0.5f, 0.02f);
}

TEST_F(AnimatorRootMotion, TheRootRotationTurnsTheObject) {
    walker();
    animator().setFloat("speed", 0);
    animator().play("Jump"); // turns 90 degrees about up over 0.5 s
    run(0.25f);
    // The object starts at 90 degrees and has made half of the 90 degree turn: 90 + 45 = 135. The
    // next check finds it at 180 once the clip is over.
    EXPECT_NEAR(booted->find("Rig")->eulerAngles().y, 135, 0.5f);
    run(0.3f);
    EXPECT_NEAR(booted->find("Rig")->eulerAngles().y, 180, 0.5f);
}

TEST_F(AnimatorRootMotion, AComponentWithItsOwnHookTakesTheMotionInstead) {
    struct Case {
        const char* what;
        // The "not applied" case repeats a key that the rig's text has already set to true, and
        // relies on the later value being the one that counts.
        std::string extra, mover;
        float movedByAnimator, movedByHook;
    } cases[] = {
        {"applied", "", "", 1, 0},
        {"not applied", R"(, "applyRootMotion": false)", "", 0, 0},
        {"handed to the hook", "", R"(, {"type": "RootMover"})", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mover_ = c.mover;
        walker(c.extra);
        run(1);
        EXPECT_NEAR(booted->find("Rig")->position().x, c.movedByAnimator, 0.02f);
        // The hook's total is compared only in the case that adds the component; in the others
        // there is none to find.
        if (auto* m = booted->find("Rig")->getComponent<RootMover>()) {
            EXPECT_NEAR(m->moved.x, c.movedByHook, 0.02f);
        }
    }
}

TEST_F(AnimatorRootMotion, ThePhysicsModeStepsInThePhysicsStep) {
    struct Case {
        const char* mode;
        // Three frames last 0.05 s. Normal mode advances by all of it, while the physics mode
        // advances by the two whole steps that fit, 2 * 0.02 = 0.04 s, with one hook call in each.
        float stateTimeAfter3Frames;
        int hooksInPhysicsStep;
    } cases[] = {{"Normal", 3 * kFrame, 0}, {"AnimatePhysics", 0.04f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        mover_ = R"(, {"type": "RootMover"})";
        walker(std::string(R"(, "updateMode": ")") + c.mode + "\"");
        for (int i = 0; i < 3; ++i)
            booted->tick(kFrame); // 0.05 s: two physics steps of 0.02 s
        EXPECT_NEAR(animator().stateTime, c.stateTimeAfter3Frames, 1e-4f);
        auto& m = *booted->find("Rig")->getComponent<RootMover>();
        EXPECT_EQ(m.inPhysicsStep, c.hooksInPhysicsStep);
        // At 1 m/s the metres moved equal the seconds played, so the state time serves as the
        // expected distance as well.
        EXPECT_NEAR(m.moved.x, c.stateTimeAfter3Frames, 1e-3f);
    }
}

} // namespace
} // namespace lh::test
