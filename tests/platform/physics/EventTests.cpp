/*
 * Checks the enter, stay and exit events of triggers and collisions with bodies that fall, move,
 * sleep, change or vanish. Events belong to the latest step, so the tests step the world and add
 * up its lists before stepping on. Counts does this for triggers and keeps the events in order,
 * which lets a test compare an exit with the enter before it.
 */
#include "platform/physics/PhysicsServer.h"
#include "tests/platform/physics/PhysicsTestWorld.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace lh;
using namespace lh::physics;
using lh::physics::test::TestWorld;

namespace {

// Sums up trigger events over several steps. Call add once after a step, as a second call would
// count the same events twice. Enters go into the log before exits, so with one of each the enter
// is at 0 and the exit at 1.
struct Counts {
    int enters = 0, exits = 0;
    std::vector<TriggerEvent> log;
    void add(const PhysicsServer& s, WorldId w) {
        for (const TriggerEvent& e : s.triggerEnters(w))
            ++enters, log.push_back(e);
        for (const TriggerEvent& e : s.triggerExits(w))
            ++exits, log.push_back(e);
    }
};

} // namespace

TEST(PhysicsTriggers, BodyFallingThroughFiresEnterAndExitOnceEach) {
    TestWorld t;
    // Spans y 5 to 7. The ball of radius 0.3 starts at 10, enters with its center near 7.3 and
    // leaves near 4.7, well before it reaches the ground.
    ColliderDesc zone = ColliderDesc::box({2, 1, 2}).at(Vec3{0, 6, 0}).trigger();
    zone.userData = 77;
    ColliderId trigger = t.server.createCollider(t.world, zone);
    BodyId ball = t.dynamicSphere({0, 10, 0}, 0.3f);
    t.server.setUserData(ball, 5);
    ColliderId ballCollider{};
    Counts c;
    for (int i = 0; i < 200; ++i) {
        t.server.step(t.world);
        c.add(t.server, t.world);
        for (const TriggerEvent& e : t.server.triggerEnters(t.world)) {
            EXPECT_EQ(e.trigger, trigger);
            EXPECT_EQ(e.otherBody, ball);
            EXPECT_EQ(t.server.colliderBody(e.other), ball);
            EXPECT_EQ(e.triggerUserData, 77u);
            EXPECT_FALSE(e.triggerBody);
            // dynamicSphere returns just the body, so the collider's handle is taken from the
            // enter event to compare with the exit.
            ballCollider = e.other;
        }
    }
    EXPECT_EQ(c.enters, 1);
    EXPECT_EQ(c.exits, 1);
    ASSERT_EQ(c.log.size(), 2u);
    EXPECT_EQ(c.log[1].other, ballCollider) << "exit names the same pair";
    EXPECT_NEAR(t.server.pose(ball).position.y, 0.3f, 0.02f) << "a trigger does not stop it";
}

TEST(PhysicsTriggers, RemovingOrDisablingWhatIsInsideEndsTheOverlapOnce) {
    struct Case {
        const char* name;
        std::function<void(PhysicsServer&, BodyId, ColliderId, ColliderId)> act;
    };
    std::vector<Case> cases = {
        {"destroy body",
         [](PhysicsServer& s, BodyId b, ColliderId, ColliderId) { s.destroyBody(b); }},
        {"destroy collider",
         [](PhysicsServer& s, BodyId, ColliderId c, ColliderId) { s.destroyCollider(c); }},
        {"disable collider",
         [](PhysicsServer& s, BodyId, ColliderId c, ColliderId) { s.setEnabled(c, false); }},
        {"disable trigger",
         [](PhysicsServer& s, BodyId, ColliderId, ColliderId tr) { s.setEnabled(tr, false); }},
        {"destroy trigger",
         [](PhysicsServer& s, BodyId, ColliderId, ColliderId tr) { s.destroyCollider(tr); }},
        {"teleport out",
         [](PhysicsServer& s, BodyId b, ColliderId, ColliderId) {
             // The trigger reaches 2 m up from the origin, so at 10 the sphere is far outside.
             s.setPose(b, {{0, 10, 0}, Quat::identity()});
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestWorld t({}, false);
        ColliderId trigger =
            t.server.createCollider(t.world, ColliderDesc::box({2, 2, 2}).trigger());
        BodyDesc d;
        d.useGravity = false;
        BodyId body = t.server.createBody(t.world, d);
        ColliderId inside = t.server.createCollider(t.world, ColliderDesc::sphere(0.5f), body);
        Counts c;
        t.server.step(t.world);
        c.add(t.server, t.world);
        ASSERT_EQ(c.enters, 1);
        // Sleeping inside must not end the overlap either.
        t.run(4);
        c.add(t.server, t.world);
        ASSERT_EQ(c.exits, 0);

        // An exit can come only from an overlap still open at this point, so the count of 1 below
        // also relies on the long rest having left it open.
        k.act(t.server, body, inside, trigger);
        for (int i = 0; i < 20; ++i) {
            t.server.step(t.world);
            c.add(t.server, t.world);
        }
        EXPECT_EQ(c.enters, 1);
        EXPECT_EQ(c.exits, 1);
        // Guards the index when a count was wrong, as the checks above do not stop the test. The
        // handles are just compared, which works even after the collider or trigger was destroyed.
        if (c.log.size() == 2) {
            EXPECT_EQ(c.log[1].trigger, trigger);
            EXPECT_EQ(c.log[1].other, inside);
        }
    }
}

TEST(PhysicsTriggers, ReenablingInsideEntersAgain) {
    TestWorld t({}, false);
    t.server.createCollider(t.world, ColliderDesc::box({2, 2, 2}).trigger());
    BodyId body = t.dynamicSphere({0, 0, 0}, 0.5f, false);
    // The body already has its own sphere, so this is the second collider inside. Events go by
    // collider, not by body: 2 enters at first, 1 exit when this one is disabled, 1 enter when it
    // is back.
    ColliderId inside = t.server.createCollider(t.world, ColliderDesc::sphere(0.2f), body);
    Counts c;
    t.server.step(t.world);
    c.add(t.server, t.world);
    t.server.setEnabled(inside, false);
    t.server.step(t.world);
    c.add(t.server, t.world);
    t.server.setEnabled(inside, true);
    t.server.step(t.world);
    c.add(t.server, t.world);
    EXPECT_EQ(c.enters, 3) << "two colliders enter, one re-enters";
    EXPECT_EQ(c.exits, 1);
}

// A bumpy 100 m terrain whose bounds reach well above a small trigger hovering over it.
TEST(PhysicsTriggers, LargeMeshBoundsDoNotCountAsOverlap) {
    TestWorld t({}, false);
    std::vector<Vec3> verts;
    std::vector<uint32_t> idx;
    const int n = 20;
    auto height = [](float x, float z) { return 4 * std::sin(x * 0.15f) * std::cos(z * 0.15f); };
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            float x = -50 + 100.0f * i / n, z = -50 + 100.0f * j / n;
            verts.push_back({x, height(x, z), z});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Each row holds n + 1 vertices, so c lies one row after a: for i = j = 0 the corners
            // are 0, 1, 21 and 22. Both triangles are wound so that their edge cross product
            // points up.
            uint32_t a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
            idx.insert(idx.end(), {a, b, c, b, d, c});
        }
    t.server.createCollider(t.world, ColliderDesc::triangleMesh(verts, idx).onLayer(8));

    // Over a flat-ish spot (x = z = 0, height 0), far below the mesh's 4 m top.
    BodyDesc kd;
    kd.type = BodyType::Kinematic;
    // The box's bottom is at 0.5, while the ground under its edge at x = 0.5 rises to about 0.27,
    // so nothing touches although the box is inside the mesh's bounds.
    kd.pose.position = {0, 1, 0};
    BodyId probe = t.server.createBody(t.world, kd);
    t.server.createCollider(t.world, ColliderDesc::box({0.5f, 0.5f, 0.5f}).trigger(), probe);
    BodyDesc dd;
    dd.useGravity = false;
    // The terrain below is about 4 m high and this sphere's lowest point is at 5.7, so its trigger
    // must stay silent as well.
    dd.pose.position = {10, 6, 0};
    BodyId floater = t.server.createBody(t.world, dd);
    t.server.createCollider(t.world, ColliderDesc::sphere(0.3f).trigger(), floater);

    Counts c;
    for (int i = 0; i < 50; ++i) {
        t.server.step(t.world);
        c.add(t.server, t.world);
    }
    EXPECT_EQ(c.enters, 0) << "trigger fired on the mesh's bounds";

    // Lowered into the ground it really overlaps.
    t.server.setPose(probe, {{0, 0.2f, 0}, Quat::identity()});
    // The box now reaches from -0.3 to 0.7 and cuts the surface; it enters once, however many
    // triangles it meets.
    t.server.step(t.world);
    c.add(t.server, t.world);
    EXPECT_EQ(c.enters, 1);
}

TEST(PhysicsCollisions, EnterStayExitNameTheTouchingColliderOfACompound) {
    TestWorld t;
    BodyDesc d;
    // The box reaches 0.5 below the origin, so its bottom starts 1 m above the ground; the
    // sphere's lowest point is 0.6 above the origin.
    d.pose.position = {0, 1.5f, 0};
    BodyId body = t.server.createBody(t.world, d);
    // Only the box underneath can touch the ground.
    ColliderId top =
        t.server.createCollider(t.world, ColliderDesc::sphere(0.4f).at(Vec3{0, 1, 0}), body);
    ColliderId foot = t.server.createCollider(t.world, ColliderDesc::box({1, 0.5f, 1}), body);

    int enters = 0, stays = 0, exits = 0;
    CollisionEvent first{};
    for (int i = 0; i < 60; ++i) {
        t.server.step(t.world);
        for (const CollisionEvent& e : t.server.collisionEnters(t.world)) {
            if (enters++ == 0) first = e;
        }
        stays += int(t.server.collisionStays(t.world).size());
        exits += int(t.server.collisionExits(t.world).size());
    }
    ASSERT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_GT(stays, 10);
    EXPECT_EQ(first.a, t.ground) << "a is the lower handle";
    EXPECT_EQ(first.b, foot);
    EXPECT_NE(first.b, top);
    EXPECT_EQ(first.bodyB, body);
    EXPECT_FALSE(first.bodyA);
    // Dropped from 1 m above contact: about 4.4 m/s downwards relative to the ground.
    EXPECT_NEAR(first.relativeVelocity.y, -std::sqrt(2 * 9.81f * 1.0f), 0.3f);
    ASSERT_GE(first.pointCount, 1);
    EXPECT_NEAR(first.points[0].point.y, 0.0f, 0.1f) << "point on b, the box";
    EXPECT_NEAR(first.points[0].normal.y, -1.0f, 1e-3f) << "normal from b towards a";

    t.server.setPose(body, {{0, 5, 0}, Quat::identity()});
    // At 5 the box no longer touches, and the exit is read right after the one step that finds
    // this.
    t.server.step(t.world);
    ASSERT_EQ(t.server.collisionExits(t.world).size(), 1u);
    EXPECT_EQ(t.server.collisionExits(t.world)[0].b, foot);
}

// A prop held kinematic and left alone sleeps, so a field of them costs nothing a step; its
// trigger still fires for a body driven into it, and moving it wakes it.
TEST(PhysicsTriggers, AnUnmovedKinematicPropSleepsYetFiresAndWakesWhenMoved) {
    TestWorld t;
    BodyDesc kd;
    kd.type = BodyType::Kinematic;
    kd.pose.position = {0, 0.5f, 0};
    BodyId prop = t.server.createBody(t.world, kd);
    t.server.createCollider(t.world, ColliderDesc::box({0.5f, 0.5f, 0.5f}).trigger(), prop);
    auto awake = [&](BodyId b) {
        for (BodyId m : t.server.movedBodies(t.world))
            if (m == b) return true;
        return false;
    };
    t.server.step(t.world);
    EXPECT_TRUE(awake(prop)) << "new bodies start awake";
    t.run(1.5f);
    EXPECT_FALSE(awake(prop)) << "asleep after a second unmoved";

    BodyDesc dd;
    dd.useGravity = false;
    dd.pose.position = {-4, 0.5f, 0};
    // Travels about 6 m in the 60 steps, from -4 to 2. It overlaps the trigger from x = -0.9 to
    // 0.9, so both enter and exit fall within the loop.
    dd.linearVelocity = {5, 0, 0};
    BodyId car = t.server.createBody(t.world, dd);
    t.server.createCollider(t.world, ColliderDesc::box({0.4f, 0.4f, 0.4f}), car);
    Counts c;
    for (int i = 0; i < 60; ++i) {
        t.server.step(t.world);
        c.add(t.server, t.world);
    }
    EXPECT_EQ(c.enters, 1) << "the moving body still enters the sleeping prop's trigger";
    EXPECT_EQ(c.exits, 1);
    EXPECT_FALSE(awake(prop));

    t.server.moveKinematic(prop, {{0, 0.5f, 3}, Quat::identity()});
    t.server.step(t.world);
    EXPECT_TRUE(awake(prop)) << "a move wakes it";
    EXPECT_NEAR(t.server.pose(prop).position.z, 3, 1e-5f) << "and it reaches its target";
    t.server.setPose(prop, {{0, 0.5f, 6}, Quat::identity()});
    // Half a second is less than the second of stillness after which the prop slept before, so it
    // must still be awake.
    t.run(0.5f);
    EXPECT_TRUE(awake(prop));
    EXPECT_NEAR(t.server.pose(prop).position.z, 6, 1e-5f);
}
