/*
 * Drives the character in a live engine: a test sets input values or calls the controller
 * directly, steps frames, then reads flags, velocity, position and yaw. The tests cover the
 * movement rules, speed targets, timed locks, turning, death and what the state dump leaves out.
 * Inputs stay held until they are changed or released, so the order of holds, releases and ticks
 * is part of what is tested. Tables of cases load the scene again for each row, while the other
 * tests start from the scene the fixture has set up.
 */
#include <functional>

#include "camera/CamPivotController.h"
#include "character/CharacterScene.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/scene/StateDump.h"

namespace lh::test {

using ThirdPersonControllerTest = CharacterScene;

// The crouch, jump, roll and run rules: what a few frames of input leave in the flags.
TEST_F(ThirdPersonControllerTest, InputRules) {
    // The action runs on the fixture after the character has settled, and the three flags are read
    // right after its last frame. How many frames it ticks is therefore part of the case.
    struct Case {
        const char* name;
        std::function<void(ThirdPersonControllerTest&)> act;
        bool crouched, jumping, running;
    };
    const Case cases[] = {
        // The facade reports the crouch input as an axis: a press towards -1 goes down and
        // stays down, the far positive end reports the release.
        {"a crouch press crouches and holding keeps it",
         [](auto& t) {
             t.hold("Crouch", -1);
             t.tick(3);
         },
         true, false, false},
        {"a press released in the same frame leaves the character standing",
         [](auto& t) {
             t.hold("Crouch", 1);
             t.tick();
         },
         false, false, false},
        {"a second press stands up",
         [](auto& t) {
             t.hold("Crouch", -1);
             t.tick();
             // Back to 0 for a frame, so that the next -1 counts as a new press; without this gap
             // it would be the held crouch of the first case.
             t.release("Crouch");
             t.tick();
             t.hold("Crouch", -1);
             t.tick(2);
         },
         false, false, false},
        {"the release stands up",
         [](auto& t) {
             t.hold("Crouch", -1);
             t.tick(3);
             // Straight from -1 to the positive end, with no frame at 0 between, so this is a
             // release and not a second press.
             t.hold("Crouch", 1);
             t.tick();
         },
         false, false, false},
        {"crouch is ignored while running",
         [](auto& t) {
             t.hold("Run");
             t.tick(2);
             t.hold("Crouch", -1);
             t.tick(3);
         },
         false, false, true},
        {"running cancels crouch",
         [](auto& t) {
             t.hold("Crouch", -1);
             t.tick(3);
             // The same two inputs as in the case before, in the other order, and the same result:
             // running wins whichever comes first.
             t.hold("Run");
             t.tick(3);
         },
         false, false, true},
        {"crouch is ignored in the air",
         [](auto& t) {
             t.press("Jump");
             t.hold("Crouch", -1);
             t.tick(3);
         },
         false, true, false},
        {"a jump cancels crouch",
         [](auto& t) {
             t.hold("Crouch", -1);
             t.tick(2);
             t.hold("Jump");
             t.tick();
         },
         false, true, false},
        {"a jump ends after half a second",
         [](auto& t) {
             t.press("Jump");
             // Just past the half second, to see the flag cleared by time.
             t.runFor(0.55);
         },
         false, false, false},
        {"no jump while rolling",
         [](auto& t) {
             // Called directly, so the case does not wait for the clip to reach its event.
             t.tpc().roll(); // the roll clip's first event
             t.press("Jump");
         },
         false, false, false},
        {"run held runs",
         [](auto& t) {
             t.hold("Run");
             t.hold("Vertical");
             t.tick(10);
         },
         false, false, true},
        {"run released walks",
         [](auto& t) {
             t.hold("Run");
             t.hold("Vertical");
             t.tick(10);
             t.release("Run");
             t.tick(2);
         },
         false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each row, so that a crouch or jump left by one case cannot leak into
        // the next.
        load("Kit_Playground");
        tick(10); // settled on the ground
        c.act(*this);
        EXPECT_EQ(tpc().IsCrouched, c.crouched);
        EXPECT_EQ(tpc().IsJumping, c.jumping);
        EXPECT_EQ(tpc().IsRunning, c.running);
    }
}

TEST_F(ThirdPersonControllerTest, JumpImpulseOnceUntilLanded) {
    tick(10);
    press("Jump");
    // Read straight after the press, before gravity has taken much of the upward speed.
    float lift = rb().velocity.y;
    EXPECT_GT(lift, 3) << "200 x JumpForce up";
    EXPECT_FALSE(tpc().IsGrounded);
    tick(5);
    float before = rb().velocity.y;
    press("Jump"); // within half a second: nothing
    // In the air gravity alone must have acted, so the speed has dropped; a second impulse would
    // have raised it.
    EXPECT_LT(rb().velocity.y, before);
    // Long enough to come down again, which is what allows the last press to jump.
    runFor(2);
    EXPECT_TRUE(tpc().IsGrounded);
    EXPECT_NEAR(body().position().y, 0, 0.02);
    press("Jump"); // landed: jumps again
    EXPECT_GT(rb().velocity.y, 3);
}

TEST_F(ThirdPersonControllerTest, RollEndsOneSecondAfterThePressEvenWithoutItsEndEvent) {
    tick(10);
    press("Roll");
    tpc().roll(); // the clip's start event; its end event never comes
    EXPECT_TRUE(tpc().IsRolling);
    runFor(0.5);
    press("Roll"); // during the roll: no new roll, no new timer
    // The waits add up to 0.95 s and the frames spent in the presses make up the rest of the
    // second. Had the second press restarted the timer, the roll would only be about half over
    // here.
    runFor(0.45);
    EXPECT_FALSE(tpc().IsRolling);
}

// Speed factor targets on level ground and on the 30 degree ramp: walk 0.5 - angle / 400,
// unarmed run 1.5 - angle / 40.
TEST_F(ThirdPersonControllerTest, SpeedFactorTargets) {
    struct Case {
        const char* name;
        Vec3 start;
        bool run;
        float seconds, factor;
    };
    // The ramp row starts at z = 6 on the 2 m high level and the slope falls from z = 8, so part
    // of its 3.2 s is spent getting there. Its target is 0.5 - 30 / 400 = 0.425.
    const Case cases[] = {
        {"walk on level ground", {0, 0, -4}, false, 2, 0.5f},
        {"run on level ground", {0, 0, -14}, true, 3, 1.5f},
        {"walk down the 30 degree ramp", {8, 2, 6}, false, 3.2f, 0.5f - 30.0f / 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load("Kit_Playground");
        place(c.start);
        tick(10);
        hold("Vertical");
        if (c.run) hold("Run");
        runFor(c.seconds);
        EXPECT_NEAR(tpc().VelocityMultiplier, c.factor, 0.02);
        // The speed gets a wider margin than the factor, growing with it: 0.6 for the level walk
        // and 1.6 for the run, against 0.02 for the factor itself.
        EXPECT_NEAR(rb().velocity.z, c.factor * tpc().Speed * (c.run ? 1 : 1), 0.1 + c.factor);
    }
}

TEST_F(ThirdPersonControllerTest, SmallInputNeitherStartsNorStopsMovement) {
    tick(10);
    // The same 0.005 is tried from rest and from walking. It leaves the moving flag as it was both
    // times, and only a full release to 0 clears it.
    hold("Vertical", 0.005f);
    tick(10);
    EXPECT_FALSE(tpc().IsMoving);
    hold("Vertical", 1);
    tick(10);
    EXPECT_TRUE(tpc().IsMoving);
    hold("Vertical", 0.005f);
    tick(10);
    EXPECT_TRUE(tpc().IsMoving);
    release("Vertical");
    tick(3);
    EXPECT_FALSE(tpc().IsMoving);
}

TEST_F(ThirdPersonControllerTest, LocomotionLockHoldsForItsScaledTime) {
    tick(10);
    hold("Vertical");
    runFor(1);
    ASSERT_GT(rb().velocity.z, 1);
    tpc().DisableLocomotionForTime(2);
    tick(2);
    EXPECT_TRUE(tpc().DisableAllMove);
    EXPECT_NEAR(rb().velocity.z, 0, 0.05) << "a grounded character stops at once";
    // Taken once the character has stopped, so that any movement under the lock shows as a
    // difference.
    float z = body().position().z;
    // With the two frames above this makes about 1.93 s, just inside the 2 s lock; the 0.2 s that
    // follow pass its end.
    runFor(1.9);
    EXPECT_TRUE(tpc().DisableAllMove);
    EXPECT_NEAR(body().position().z, z, 0.02);
    runFor(0.2);
    EXPECT_FALSE(tpc().DisableAllMove);
    // The forward input has been held throughout, so the character must set off again without a
    // new press.
    runFor(0.5);
    EXPECT_GT(body().position().z, z + 0.2) << "control is back";
}

TEST_F(ThirdPersonControllerTest, LocomotionLockCountsScaledTime) {
    comp<CamPivotController>("CameraRig").EnableSlowmotion = false; // it would restore time
    tick(10);
    // At half speed the 2 s lock lasts 4 s of running. After 3.5 s only 1.75 scaled seconds have
    // gone and it still holds; after 4.1 s it is 2.05 and the lock is over.
    engine->time.timeScale = 0.5f;
    tpc().DisableLocomotionForTime(2);
    runFor(3.5);
    EXPECT_TRUE(tpc().DisableAllMove);
    runFor(0.6);
    EXPECT_FALSE(tpc().DisableAllMove);
}

// Unarmed, the body turns towards the camera-relative input at RotationSpeed.
TEST_F(ThirdPersonControllerTest, UnarmedTurnsTowardsTheInputDirection) {
    tick(10);
    hold("Horizontal");
    float last = yaw();
    bool monotonic = true;
    for (int i = 0; i < 30; ++i) {
        tick();
        // Each frame's yaw is compared with the one before; the small margin forgives rounding but
        // not a turn the wrong way.
        monotonic = monotonic && yaw() >= last - 1e-3f;
        last = yaw();
    }
    EXPECT_TRUE(monotonic);
    EXPECT_GT(yaw(), 5);
    EXPECT_LT(yaw(), 80) << "gradual, not at once";
    runFor(3);
    // Input to the right lies at yaw 90, towards +x, which is also why the speed is checked on x.
    EXPECT_NEAR(yaw(), 90, 2);
    EXPECT_GT(rb().velocity.x, 1) << "walks where it faces";
}

TEST_F(ThirdPersonControllerTest, StraightMovementWhileTheBodyStillTurns) {
    tpc().CurvedMovement = false;
    tick(10);
    hold("Horizontal");
    runFor(0.25);
    // Makes sure the body is still turning, or the check on z would prove nothing. Moving along a
    // body at yaw 60 with 0.3 on x would give about 0.17 on z, well over the 0.05 allowed.
    ASSERT_LT(yaw(), 60);
    Vec3 v = rb().velocity;
    EXPECT_GT(v.x, 0.3);
    EXPECT_NEAR(v.z, 0, 0.05) << "along the input, not along the body";
}

TEST_F(ThirdPersonControllerTest, DeadZoneKillsOnceWithSlowMotion) {
    tpc().SlowmotionWhenDie = true;
    place({-4, 3, -8}); // above the zone: falls into it
    runFor(1.5);
    ASSERT_TRUE(tpc().IsDead);
    // The message is counted rather than just found, so a zone that kills again while the body
    // stays in it would fail.
    int lines = 0;
    for (const std::string& l : Log::lines())
        lines += l == "Killed by Dead Zone";
    EXPECT_EQ(lines, 1);
    EXPECT_LT(engine->time.timeScale, 1) << "slow motion started";
    EXPECT_EQ(tpc().Health, 0);
}

TEST_F(ThirdPersonControllerTest, SlowMotionStartsAtTheDeathFrame) {
    tpc().SlowmotionWhenDie = true;
    tick(5);
    place({-4, 0, -8});
    // Stops on the very frame of death, within 30 frames, so the time scale is read as it was
    // first set and not after further frames.
    for (int i = 0; i < 30 && !tpc().IsDead; ++i)
        tick();
    ASSERT_TRUE(tpc().IsDead);
    EXPECT_NEAR(engine->time.timeScale, 0.1f, 0.02f);
    // The physics step shrinks with the time scale: 0.002 s at a scale of 0.1 still makes 50 steps
    // in a real second.
    EXPECT_NEAR(engine->time.fixedDeltaTime, 0.002f, 0.0005f);
}

// The "die" trigger fires once: the death state starts once and its clock is never reset.
TEST_F(ThirdPersonControllerTest, WithoutSlowMotionDeathKeepsTimeAndDiesOnce) {
    tick(5);
    place({-4, 0, -8});
    for (int i = 0; i < 30 && !tpc().IsDead; ++i)
        tick();
    ASSERT_TRUE(tpc().IsDead);
    // The start of the death clock, taken on the frame the flag is first seen.
    double died = engine->time.time;
    runFor(1.5);
    EXPECT_EQ(engine->time.timeScale, 1);
    Animator& a = comp<Animator>("Character");
    EXPECT_EQ(a.currentState(), "Death");
    // The state's clock must match the time since death. A trigger that fired again would restart
    // the state and leave its clock behind.
    EXPECT_NEAR(a.stateTime, engine->time.time - died, 0.05);
    EXPECT_FALSE(a.getBool("die")) << "consumed, not fired again";
}

TEST_F(ThirdPersonControllerTest, TheDeadStayUprightFallAndIgnoreInput) {
    place({-4, 0, -8});
    runFor(0.3);
    ASSERT_TRUE(tpc().IsDead);
    // Out of the zone and into the air, so that falling can be told apart from lying where it
    // died.
    place({0, 3, -3}); // thrown up after death
    hold("Vertical");
    hold("Jump");
    hold("Horizontal");
    tick();
    // Measured after a first frame with the inputs held, so a jump that still worked would show as
    // a rise from here.
    float y = body().position().y;
    runFor(0.3);
    EXPECT_LT(body().position().y, y - 0.2) << "falls";
    EXPECT_NEAR(rb().velocity.x, 0, 1e-3);
    EXPECT_NEAR(rb().velocity.z, 0, 1e-3);
    Vec3 e = body().eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
    runFor(2);
    EXPECT_NEAR(body().position().y, 0, 0.02) << "lands";
    // The forward input has been held all along, so an unchanged z shows that it was ignored.
    EXPECT_NEAR(body().position().z, -3, 0.01) << "never walked";
}

TEST_F(ThirdPersonControllerTest, HelperChildrenStayOutOfTheDump) {
    tick();
    SceneObject& me = body();
    int hidden = 0;
    // Adds 1 for each hidden child; the expected count has to follow when a helper is added or
    // removed.
    for (SceneObject* c : me.children())
        hidden += c->hidden;
    EXPECT_EQ(hidden, 3);
    EXPECT_EQ(tpc().DirectionTransform->parent(), &me);
    auto dump = dumpEngine(*engine);
    // Guards the loop below, whose path checks would pass without testing anything if the
    // character were not in the dump.
    bool character = false;
    for (auto& o : dump["objects"]) {
        std::string path = o["path"];
        character = character || path == "Character";
        // Searching backwards from position 0 can match only at the start, so this keeps paths
        // that begin with "Character" and skips the rest.
        if (path.rfind("Character", 0) != 0) continue; // the vehicles have their own names
        EXPECT_EQ(path.find("Target"), std::string::npos) << path;
        EXPECT_EQ(path.find("Direction"), std::string::npos) << path;
    }
    EXPECT_TRUE(character);
}

} // namespace lh::test

namespace lh::test {

// A stick eased to within its dead band keeps the character moving towards the last direction
// it was given: the body turns there and stops, it does not chase a direction it drags along.
TEST_F(ThirdPersonControllerTest, ABarelyTouchedStickDoesNotSpinTheBody) {
    tick(10);
    hold("Horizontal");
    runFor(0.3);
    // The stick must be eased while the turn is unfinished, with at least 30 degrees still to go.
    ASSERT_LT(yaw(), 60);
    // Not a release: 0 would stop the character, while this small value keeps it moving towards
    // the last full direction.
    hold("Horizontal", 0.005f);
    runFor(3);
    ASSERT_TRUE(tpc().IsMoving);
    EXPECT_NEAR(yaw(), 90, 2);
    // Reaching 90 is not enough, as a spinning body could just be passing it; a further second
    // must leave the yaw in place.
    float settled = yaw();
    runFor(1);
    EXPECT_NEAR(yaw(), settled, 0.5);
}

} // namespace lh::test
