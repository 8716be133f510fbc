/*
 * Drives an animator through its controller's states and checks parameters, cross-fades, triggers,
 * exit times and direct jumps. A test boots the rig, changes parameters on the animator, lets
 * frames pass with run or a single tick, and then reads the state back. Parameter changes take
 * effect on the state machine in those frames, while play acts at once. The expected times rest on
 * the fade and clip lengths of the fixture controller.
 */
#include "tests/platform/animation/AnimatorRig.h"

namespace lh::test {
namespace {

using StateMachine = AnimatorRig;

TEST_F(StateMachine, ParametersKeepTheirValueByKindAndRefuseOthersOnce) {
    boot();
    Animator& a = animator();
    a.setFloat("speed", 0.05f);
    a.setBool("grounded", true);
    EXPECT_FLOAT_EQ(a.getFloat("speed"), 0.05f);
    EXPECT_TRUE(a.getBool("grounded"));
    EXPECT_FALSE(a.getBool("jump"));
    a.setTrigger("jump");
    EXPECT_TRUE(a.getBool("jump")) << "a trigger reads as a bool";
    a.resetTrigger("jump");
    EXPECT_FALSE(a.getBool("jump"));

    a.setFloat("nope", 1);
    a.setFloat("nope", 2);
    a.setFloat("grounded", 0); // a bool
    EXPECT_TRUE(a.getBool("grounded")) << "a parameter is not written as another kind";
    // Three bad writes leave two lines, because the second write to "nope" adds none.
    ASSERT_EQ(Log::lines().size(), 2u) << "each bad name is told once";
    EXPECT_NE(Log::lines()[0].find("\"nope\" is not in the controller"), std::string::npos);
    EXPECT_NE(Log::lines()[1].find("\"grounded\" is of another kind"), std::string::npos);

    // The dump's view of them, in name order.
    ASSERT_EQ(a.parameters.size(), 6u);
    // Sorted by name, die, grounded, jump and speed take the places 0 to 3, so a new fixture
    // parameter can shift these indices.
    EXPECT_EQ(a.parameters[3].name, "speed");
    EXPECT_FLOAT_EQ(a.parameters[3].value, 0.05f);
    EXPECT_EQ(a.parameters[1].name, "grounded");
    EXPECT_EQ(a.parameters[1].kind, ParameterKind::Bool);
    EXPECT_EQ(a.layers.size(), 2u);
    EXPECT_EQ(a.layers[1].name, "Upper");
    EXPECT_FLOAT_EQ(a.layers[1].weight, 0) << "layers above the base start at weight 0";
}

TEST_F(StateMachine, ConditionsStartCrossFadesThatEndAfterTheirDuration) {
    boot();
    Animator& a = animator();
    run(0.1f);
    EXPECT_EQ(a.currentState(), "Idle");
    a.setFloat("speed", 0.5f);
    booted->tick(kFrame);
    EXPECT_TRUE(a.isInTransition());
    EXPECT_EQ(a.currentState(), "Idle") << "the source plays on while it fades out";
    EXPECT_EQ(a.layers[0].next, "Move");
    // The fade from Idle to Move is still running after one frame and 0.2 s, and is over 0.1 s
    // later.
    run(0.2f);
    EXPECT_TRUE(a.isInTransition());
    run(0.1f);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_EQ(a.state, "Move");
    EXPECT_EQ(a.layers[0].next, "");
    // Move's clock starts when the fade starts, not when it ends: 0.2 s and 0.1 s of running make
    // about 0.3 s.
    EXPECT_NEAR(a.stateTime, 0.3f, 0.02f) << "the destination's clock ran through the fade";

    a.setFloat("speed", 0.0f);
    run(0.3f);
    EXPECT_EQ(a.state, "Idle");

    // Two conditions, both needed.
    a.setBool("grounded", false);
    // Only one of the two conditions holds so far, so Idle must stay; the negative y below
    // completes the pair.
    run(0.1f);
    EXPECT_EQ(a.state, "Idle");
    a.setFloat("y", -1);
    run(0.05f);
    EXPECT_EQ(a.state, "Fall");
    a.setBool("grounded", true);
    run(0.05f);
    EXPECT_EQ(a.state, "Idle");
}

TEST_F(StateMachine, ATriggerWaitsUntilATransitionConsumesIt) {
    boot();
    Animator& a = animator();
    a.setFloat("speed", 1);
    run(0.5f);
    ASSERT_EQ(a.state, "Move");
    a.setTrigger("jump"); // no transition from Move takes it
    run(0.2f);
    EXPECT_TRUE(a.getBool("jump"));
    a.setFloat("speed", 0);
    // This stops inside the fade from Move to Idle, where the jump trigger must neither fire nor
    // be lost. The next 0.1 s ends the fade, and Idle then takes the trigger.
    run(0.2f);
    EXPECT_EQ(a.layers[0].next, "Idle") << "a cross-fade takes no transition but from Any";
    EXPECT_TRUE(a.getBool("jump"));
    run(0.1f);
    EXPECT_EQ(a.state, "Jump") << "the waiting trigger fires once Idle plays";
    EXPECT_FALSE(a.getBool("jump")) << "consumed by the transition";
}

TEST_F(StateMachine, ExitTimesEndAStateAfterItsPass) {
    boot();
    Animator& a = animator();
    a.setTrigger("jump");
    booted->tick(kFrame);
    ASSERT_EQ(a.state, "Jump");
    run(0.45f);
    EXPECT_EQ(a.state, "Jump");
    // 0.45 s of a 0.5 s clip is 0.9 of a pass, and the entering frame may add a little; the
    // further 0.1 s below carries the clock past 1.
    EXPECT_NEAR(a.normalizedTime(), 0.93f, 0.04f);
    run(0.1f);
    EXPECT_EQ(a.state, "Idle") << "Jump (0.5 s) leaves at exit time 1";
}

TEST_F(StateMachine, AnyStateTransitionsInterruptEveryStateButTheirOwn) {
    struct Case {
        const char* from;
        void (*reach)(Animator&);
    } cases[] = {
        {"Idle", [](Animator&) {}},
        {"Move", [](Animator& a) { a.setFloat("speed", 1); }},
        {"Jump", [](Animator& a) { a.setTrigger("jump"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Every case boots anew, so no state or waiting trigger carries over, and the animator has
        // to be fetched again after it.
        boot();
        Animator& a = animator();
        c.reach(a);
        // 0.3 s is long enough for the fade into Move to finish and short enough that Jump, 0.5 s
        // long, has not yet left by its exit time.
        run(0.3f);
        ASSERT_EQ(a.state, c.from);
        a.setTrigger("die");
        booted->tick(kFrame);
        EXPECT_EQ(a.state, "Die");
        a.setTrigger("die");
        run(0.1f);
        EXPECT_EQ(a.state, "Die");
        // A second entry would have set the clock back; it has instead run on through the 0.1 s
        // since the trigger was set again.
        EXPECT_GT(a.stateTime, 0.09f) << "Die is not entered again";
        EXPECT_TRUE(a.getBool("die")) << "and the trigger waits";
    }
}

TEST_F(StateMachine, PlayJumpsToAStateOfALayer) {
    boot();
    Animator& a = animator();
    a.setFloat("speed", 0.5f);
    booted->tick(kFrame);
    ASSERT_TRUE(a.isInTransition());
    a.play("Strafe");
    // No frame passes between play and these checks, so the jump and the reset of the clock happen
    // inside the call.
    EXPECT_FALSE(a.isInTransition()) << "a cross-fade is dropped";
    EXPECT_EQ(a.currentState(), "Strafe");
    EXPECT_EQ(a.stateTime, 0);
    a.play("Aim", 1);
    EXPECT_EQ(a.currentState(1), "Aim");
    a.play("Nowhere");
    // Neither the jump in layer 1 nor the unknown name has moved layer 0.
    EXPECT_EQ(a.currentState(), "Strafe");
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("no state \"Nowhere\" in layer 0"), std::string::npos);
}

TEST_F(StateMachine, ASceneMayNameTheStateToStartIn) {
    boot(R"([{"name": "Rig", "components": [{"type": "Animator", "controller": "Test",
                                             "state": "Fall"}]}])");
    EXPECT_EQ(animator().currentState(), "Fall");
    run(0.25f);
    // 0.25 s at speed 2 advances the clip by 0.5 s, which is half of a pass over a clip one second
    // long.
    EXPECT_NEAR(animator().normalizedTime(), 0.5f, 0.02f) << "Fall plays its clip at speed 2";
}

} // namespace
} // namespace lh::test
