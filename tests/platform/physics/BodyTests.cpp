/*
 * Exercises rigid bodies through the physics server: resting, kinematic motion, drag, forces,
 * frozen axes, gravity, fast motion, handles, rejected input and the list of moved bodies. Each
 * test builds its own TestWorld, creates bodies and colliders in it, steps the world and reads the
 * state back by handle. Many expected values follow from the 0.02 s step, so that one second is 50
 * steps.
 */
#include "platform/physics/PhysicsServer.h"
#include "tests/platform/physics/PhysicsTestWorld.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace lh;
using namespace lh::physics;
using lh::physics::test::TestWorld;

TEST(PhysicsBody, FallsComesToRestAndSleepsWithoutJitter) {
    TestWorld t;
    BodyId box = t.dynamicBox({0, 5, 0});
    t.run(1.0f);
    EXPECT_LT(t.server.pose(box).position.y, 4.0f) << "gravity pulls it down";
    t.run(4.0f);
    Pose rest = t.server.pose(box);
    EXPECT_NEAR(rest.position.y, 0.5f, 0.02f);
    EXPECT_NEAR(rest.position.x, 0.0f, 1e-3f);
    EXPECT_TRUE(t.server.isSleeping(box));
    t.run(3.0f);
    Pose later = t.server.pose(box);
    EXPECT_EQ(later.position.y, rest.position.y) << "a sleeping body must not creep";
    EXPECT_EQ(later.position.x, rest.position.x);
}

TEST(PhysicsBody, KinematicBodyIsHeldAndCarriesWhatLandsOnIt) {
    TestWorld t;
    BodyId platform = t.dynamicBox({0, 3, 0}, {2, 0.25f, 2}, 50);
    // Switched before the first step, so the platform has not begun to fall when it is held at 3.
    t.server.setKinematic(platform, true);
    BodyId crate = t.dynamicBox({0, 5, 0});
    t.run(3.0f);
    EXPECT_NEAR(t.server.pose(platform).position.y, 3.0f, 1e-5f) << "kinematic ignores gravity";
    // The platform's top at 3 + 0.25 plus the crate's half height of 0.5 gives 3.75.
    EXPECT_NEAR(t.server.pose(crate).position.y, 3.75f, 0.03f) << "and holds what lands on it";

    // Moving it kinematically reaches the target exactly and pushes the crate along.
    for (int i = 1; i <= 50; ++i) {
        // A new target is set before each step. 50 targets 0.02 m apart lift the platform by 1 m
        // in one second.
        t.server.moveKinematic(platform, {{0, 3 + i * 0.02f, 0}, Quat::identity()});
        t.server.step(t.world);
    }
    EXPECT_NEAR(t.server.pose(platform).position.y, 4.0f, 1e-5f);
    EXPECT_NEAR(t.server.pose(crate).position.y, 4.75f, 0.05f);

    t.server.setKinematic(platform, false);
    t.run(2.0f);
    EXPECT_NEAR(t.server.pose(platform).position.y, 0.25f, 0.03f) << "dynamic again: it falls";
}

TEST(PhysicsBody, DragFollowsTheDampingRulePerSubstep) {
    struct Case {
        float drag;
        float angularDrag;
    };
    for (Case c : {Case{0, 0}, Case{0.5f, 0}, Case{2, 1}}) {
        TestWorld t({}, false);
        BodyDesc d;
        d.useGravity = false;
        d.drag = c.drag;
        d.angularDrag = c.angularDrag;
        d.linearVelocity = {10, 0, 0};
        d.angularVelocity = {0, 2, 0};
        // A body put to sleep would no longer follow the decay, so sleep is ruled out.
        d.allowSleep = false;
        BodyId b = t.server.createBody(t.world, d);
        t.server.createCollider(t.world, ColliderDesc::sphere(0.5f), b);
        t.run(1.0f);
        // 50 steps of n substeps of h: v *= 1 / (1 + drag * h) each.
        int n = t.server.lastSubstepCount(t.world);
        // n is read after the run, so the expectation fits the substep count the world used. With
        // drag 2 and one substep, h is 0.02 and the speed ends at 10 * 1.04^-50, about 1.41; drag
        // 0 leaves it at 10.
        float h = 0.02f / float(n);
        float expectLinear = 10 * std::pow(1 + c.drag * h, -50.0f * float(n));
        float expectAngular = 2 * std::pow(1 + c.angularDrag * h, -50.0f * float(n));
        EXPECT_NEAR(t.server.linearVelocity(b).x, expectLinear, 1e-3f) << "drag " << c.drag;
        EXPECT_NEAR(t.server.angularVelocity(b).y, expectAngular, 1e-3f) << "drag " << c.drag;
    }
}

TEST(PhysicsBody, ForceModesChangeVelocityByTheirUnits) {
    struct Case {
        ForceMode mode;
        float amount;
    };
    // Each gives a 2 kg body 0.1 m/s over one 0.02 s step.
    for (Case c : {Case{ForceMode::Force, 10}, Case{ForceMode::Acceleration, 5},
                   Case{ForceMode::Impulse, 0.2f}, Case{ForceMode::VelocityChange, 0.1f}}) {
        TestWorld t({}, false);
        BodyDesc d;
        d.mass = 2;
        d.useGravity = false;
        d.angularDrag = 0;
        BodyId b = t.server.createBody(t.world, d);
        t.server.createCollider(t.world, ColliderDesc::sphere(0.5f), b);
        // Over 0.02 s on 2 kg, a force of 10 gives 10 * 0.02 / 2, an acceleration of 5 gives 5 *
        // 0.02, an impulse of 0.2 gives 0.2 / 2, and a velocity change of 0.1 counts as it is.
        t.server.addForce(b, {c.amount, 0, 0}, c.mode);
        t.server.step(t.world);
        EXPECT_NEAR(t.server.linearVelocity(b).x, 0.1f, 1e-5f) << int(c.mode);
        // Nothing is added before this step, so a force kept from the last one would show as 0.2.
        t.server.step(t.world);
        EXPECT_NEAR(t.server.linearVelocity(b).x, 0.1f, 1e-5f) << "forces last one step only";
    }
}

TEST(PhysicsBody, ForceAtCenterOfMassDoesNotSpinAnOffsetBody) {
    TestWorld t({}, false);
    BodyDesc d;
    d.useGravity = false;
    d.angularDrag = 0;
    // Local to the body: with the origin at x = 5 the center of mass lies at 6 in the world.
    d.centerOfMass = {1, 0, 0};
    d.pose.position = {5, 0, 0};
    BodyId b = t.server.createBody(t.world, d);
    t.server.createCollider(t.world, ColliderDesc::box({1.5f, 0.5f, 0.5f}).at(Vec3{1, 0, 0}), b);
    EXPECT_NEAR(t.server.pose(b).position.x, 5.0f, 1e-6f) << "pose is the origin, not the COM";

    // This push goes through the center of mass and has no lever arm; the one below acts 1 m away
    // from it and gives a turn about y.
    t.server.addForceAtPosition(b, {0, 0, 10}, {6, 0, 0}, ForceMode::Impulse);
    EXPECT_LT(t.server.angularVelocity(b).magnitude(), 1e-5f);
    t.server.addForceAtPosition(b, {0, 0, 10}, {5, 0, 0}, ForceMode::Impulse);
    EXPECT_GT(t.server.angularVelocity(b).magnitude(), 0.1f) << "pushing the origin spins it";
}

TEST(PhysicsBody, FrozenAxesStayPut) {
    TestWorld t({}, false);
    BodyDesc d;
    d.useGravity = false;
    d.freezeRotation = Axes::all();
    d.freezePosition = {true, false, false};
    BodyId b = t.server.createBody(t.world, d);
    t.server.createCollider(t.world, ColliderDesc::box({1, 0.5f, 0.5f}), b);
    // Off center and with parts along x and z, so without the freezes it would spin the body about
    // y and move it along x; z is free and must move.
    t.server.addForceAtPosition(b, {5, 0, 5}, {1, 0, 0}, ForceMode::Impulse);
    t.run(0.5f);
    Pose p = t.server.pose(b);
    EXPECT_NEAR(p.position.x, 0.0f, 1e-6f);
    EXPECT_GT(p.position.z, 1.0f);
    EXPECT_NEAR(angleBetween(p.rotation, Quat::identity()), 0.0f, 1e-3f);
}

TEST(PhysicsBody, GravityCanBeSwitchedPerBodyAndPerWorld) {
    TestWorld t({}, false);
    BodyId floating = t.dynamicSphere({0, 10, 0}, 0.5f, false);
    BodyId falling = t.dynamicSphere({5, 10, 0});
    t.run(1.0f);
    EXPECT_NEAR(t.server.pose(floating).position.y, 10.0f, 1e-6f);
    EXPECT_NEAR(t.server.pose(falling).position.y, 10 - 0.5f * 9.81f, 0.15f);
    // Gravity now points up. From rest at 10 the floating sphere gains about 4.9 m in a second, to
    // 14.9. It has been still until now, so it must start moving even if it had gone to sleep.
    t.server.setGravity(t.world, {0, 9.81f, 0});
    t.server.setUseGravity(floating, true);
    t.run(1.0f);
    EXPECT_GT(t.server.pose(floating).position.y, 14.0f);
}

TEST(PhysicsBody, ContinuousCollisionStopsAFastBodyAtThinGround) {
    for (bool ccd : {false, true}) {
        TestWorld t({}, false);
        t.server.createCollider(t.world, ColliderDesc::box({5, 0.02f, 5}));
        BodyDesc d;
        d.pose.position = {0, 3, 0};
        // That is 6 m per 0.02 s step against a slab 0.04 m thick, so a check of end positions
        // alone can miss it. The run without the option shows this first; otherwise a pass with it
        // would mean nothing.
        d.linearVelocity = {0, -300, 0};
        d.continuousCollision = ccd;
        BodyId b = t.server.createBody(t.world, d);
        t.server.createCollider(t.world, ColliderDesc::sphere(0.1f), b);
        t.run(0.2f);
        float y = t.server.pose(b).position.y;
        if (ccd)
            EXPECT_GT(y, 0.0f) << "tunnelled despite CCD";
        else
            EXPECT_LT(y, -1.0f) << "fixture too easy: it does not tunnel without CCD";
    }
}

TEST(PhysicsBody, StaleHandlesAreDetected) {
    TestWorld t;
    BodyId a = t.dynamicBox({0, 1, 0});
    t.server.destroyBody(a);
    EXPECT_FALSE(t.server.isValid(a));
    BodyId b = t.dynamicBox({0, 1, 0}); // reuses the slot
    // Same index yet unequal handles: a handle holds more than the slot number, which is how the
    // old one is told from the new.
    EXPECT_EQ(a.index, b.index);
    EXPECT_NE(a, b);
    try {
        t.server.pose(a);
        FAIL() << "stale handle accepted";
    } catch (const PhysicsError& e) {
        EXPECT_EQ(e.field(), "body");
    }
    EXPECT_THROW(t.server.step(WorldId{}), PhysicsError);
}

TEST(PhysicsBody, BadInputsAreRejectedNamingTheField) {
    TestWorld t;
    BodyId body = t.dynamicBox({0, 1, 0});
    struct Case {
        const char* field;
        std::function<void()> call;
    };
    auto collider = [&](ColliderDesc d) { t.server.createCollider(t.world, d); };
    // The calls run later, one after another, on the shared world and body, so a rejected call
    // must leave both usable for the next case.
    std::vector<Case> cases = {
        {"mass",
         [&] {
             BodyDesc d;
             d.mass = -1;
             t.server.createBody(t.world, d);
         }},
        {"mass", [&] { t.server.setMass(body, -5); }},
        {"drag", [&] { t.server.setDrag(body, -1); }},
        {"halfExtents.y",
         [&] {
             collider(ColliderDesc::box({1, 0, 1}));
         }},
        {"halfExtents.z",
         [&] {
             collider(ColliderDesc::box({1, 1, -2}));
         }},
        {"radius", [&] { collider(ColliderDesc::sphere(0)); }},
        {"height", [&] { collider(ColliderDesc::capsule(0.5f, -1)); }},
        {"axis", [&] { collider(ColliderDesc::capsule(0.5f, 2, 3)); }},
        {"indices",
         [&] {
             collider(ColliderDesc::triangleMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}));
         }},
        {"points",
         [&] {
             collider(ColliderDesc::convexMesh({{0, 0, 0}, {1, 0, 0}}));
         }},
        {"layer", [&] { collider(ColliderDesc::sphere(1).onLayer(32)); }},
        {"shape",
         [&] {
             // The mesh itself is valid; what is refused is a triangle mesh on a dynamic body.
             t.server.createCollider(
                 t.world, ColliderDesc::triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}),
                 body);
         }},
        {"dt", [&] { t.server.step(t.world, -0.01f); }},
        {"radius",
         [&] {
             WheelDesc d;
             d.radius = 0;
             t.server.addWheel(body, d);
         }},
        {"brakeTorque",
         [&] {
             // A valid wheel comes first, so that the torque is the one bad value here.
             WheelId w = t.server.addWheel(body, {});
             t.server.setBrakeTorque(w, -1);
         }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "accepted a bad " << c.field;
        } catch (const PhysicsError& e) {
            EXPECT_EQ(e.field(), c.field);
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
}

TEST(PhysicsBody, OnlyAwakeBodiesAreReportedAsMoved) {
    TestWorld t;
    BodyId falling = t.dynamicBox({0, 3, 0});
    BodyId asleep = t.dynamicBox({5, 0.5f, 0});
    t.server.sleep(asleep);
    auto moved = [&](BodyId b) {
        for (BodyId m : t.server.movedBodies(t.world))
            if (m == b) return true;
        return false;
    };
    t.server.step(t.world);
    EXPECT_TRUE(moved(falling));
    EXPECT_TRUE(moved(asleep)) << "put to sleep since the last step: its state changed once";
    t.server.step(t.world);
    EXPECT_FALSE(moved(asleep));
    int steps = 0;
    // Sleep is tested before each step, so the step that puts the body to sleep is checked too.
    // The cap of 500 steps, 10 s, ends the loop for a body that stays awake, and the assertion
    // after it then fails.
    while (!t.server.isSleeping(falling) && steps++ < 500) {
        t.server.step(t.world);
        ASSERT_TRUE(moved(falling)) << "awake, so reported, also in the step it falls asleep";
    }
    ASSERT_TRUE(t.server.isSleeping(falling));
    t.server.step(t.world);
    EXPECT_TRUE(t.server.movedBodies(t.world).empty()) << "all asleep: nothing to visit";
    t.server.setLinearVelocity(asleep, {0, 2, 0});
    t.server.step(t.world);
    EXPECT_TRUE(moved(asleep)) << "woken by a call";
    EXPECT_FALSE(moved(falling));
    // One step at about 2 m/s lifts the box by nearly 0.04 m from 0.5.
    EXPECT_GT(t.server.pose(asleep).position.y, 0.5f);
}
