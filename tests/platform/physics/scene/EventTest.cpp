/*
 * Checks which trigger and collision hooks components receive, in what order and how often, as
 * bodies move, vanish or get switched off. PhysicsProbe components append a line to one log shared
 * by all probes, and the tests compare that log with the exact list expected, so a missing,
 * repeated or reordered hook fails. The log is static: PhysicsScene clears it on construction, and
 * a test that wants only later events clears it again itself.
 */
#include <gtest/gtest.h>

#include "platform/physics/Physics.h"
#include "tests/platform/physics/scene/PhysicsScene.h"

namespace lh::test {
namespace {

using Lines = std::vector<std::string>;

// A trigger zone, and a cart whose bumper (a part on a child) drops through it.
const char* kDropThrough = R"({"objects": [
  {"name": "Zone", "position": [0, 2, 0], "components": [
    {"type": "Collider", "size": [3, 1, 3], "isTrigger": true},
    {"type": "PhysicsProbe", "label": "zone"}]},
  {"name": "Cart", "tag": "Player", "position": [0, 4, 0], "components": [
    {"type": "Rigidbody", "mass": 2}, {"type": "PhysicsProbe", "label": "cart"}],
   "children": [{"name": "Bumper", "components": [
     {"type": "Collider", "shape": "Sphere", "radius": 0.25},
     {"type": "PhysicsProbe", "label": "bumper"}]}]}
]})";

// The bumper starts at y = 4 and the zone spans 1.5 to 2.5, so it touches after falling 1.25 m and
// is out after 2.75 m, about 0.75 s in. There is no floor, so 2 s leave time for a wrong second
// pair of hooks to show.
TEST(PhysicsEvents, TriggerEnterAndExitOnceEachOnBothSidesAndTheBody) {
    PhysicsScene s(kDropThrough);
    s.run(2);
    // The cart has no collider of its own. It hears the hooks because its body owns the bumper,
    // and it comes last, after the two objects whose colliders met.
    EXPECT_EQ(PhysicsProbe::log(),
              (Lines{"zone triggerEnter Cart/Bumper", "bumper triggerEnter Zone",
                     "cart triggerEnter Zone", "zone triggerExit Cart/Bumper",
                     "bumper triggerExit Zone", "cart triggerExit Zone"}));
    // The hook's collider reaches the other object, its tag and its body.
    auto& zone = s.get<PhysicsProbe>("Zone");
    ASSERT_EQ(zone.triggerOthers.size(), 1u);
    Collider& other = *zone.triggerOthers[0];
    EXPECT_EQ(&other.object(), &s.obj("Cart/Bumper"));
    ASSERT_NE(other.attachedRigidbody(), nullptr);
    EXPECT_EQ(&other.attachedRigidbody()->object(), &s.obj("Cart"));
    // The tag is on the cart, not on the bumper, so game code has to go through the body to find
    // it.
    EXPECT_EQ(other.attachedRigidbody()->object().tag, "Player");
}

// A weightless ball inside the zone from the start.
const char* kInside = R"({"objects": [
  {"name": "Zone", "components": [
    {"type": "Collider", "size": [3, 3, 3], "isTrigger": true},
    {"type": "PhysicsProbe", "label": "zone"}]},
  {"name": "Ball", "components": [
    {"type": "Rigidbody", "useGravity": false}, {"type": "Collider", "shape": "Sphere"},
    {"type": "PhysicsProbe", "label": "ball"}]}
]})";

TEST(PhysicsEvents, LeavingTheWorldInsideATriggerEndsThePairOnce) {
    // The side that is still running hears of the exit; a deactivated or destroyed side does not
    // (its components are no longer running). A collider merely disabled has an active object.
    struct Case {
        const char* what;
        void (*leave)(PhysicsScene&);
        // The log expected after the leave alone, without the enters that came before it.
        Lines after;
    } cases[] = {
        {"ball deactivated",
         [](PhysicsScene& s) { s.obj("Ball").setActive(false); },
         {"zone triggerExit Ball"}},
        {"ball destroyed",
         [](PhysicsScene& s) { s.engine->destroy(s.obj("Ball")); },
         {"zone triggerExit Ball"}},
        {"zone deactivated",
         [](PhysicsScene& s) { s.obj("Zone").setActive(false); },
         {"ball triggerExit Zone"}},
        {"ball's collider disabled",
         [](PhysicsScene& s) { s.get<Collider>("Ball").setEnabled(false); },
         {"zone triggerExit Ball", "ball triggerExit Zone"}},
        {"ball's body disabled: now a static collider, which a static trigger ignores",
         [](PhysicsScene& s) { s.get<Rigidbody>("Ball").setEnabled(false); },
         {"zone triggerExit Ball", "ball triggerExit Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene s(kInside);
        s.run(0.2f);
        // Must hold first, since a pair that never began could not end.
        ASSERT_EQ(PhysicsProbe::log(), (Lines{"zone triggerEnter Ball", "ball triggerEnter Zone"}));
        PhysicsProbe::log().clear();
        c.leave(s);
        // A full second of further steps would expose an exit reported again on a later step.
        s.run(1);
        EXPECT_EQ(PhysicsProbe::log(), c.after);
    }
}

TEST(PhysicsEvents, ComingBackInsideEntersAgain) {
    PhysicsScene s(kInside);
    s.run(0.2f);
    s.obj("Ball").setActive(false);
    s.run(0.2f);
    s.obj("Ball").setActive(true);
    s.run(0.2f);
    // Five lines, not six: the ball is inactive when the first pair ends, so only the zone logs
    // that exit. Both sides log the second enter.
    EXPECT_EQ(PhysicsProbe::log(),
              (Lines{"zone triggerEnter Ball", "ball triggerEnter Zone", "zone triggerExit Ball",
                     "zone triggerEnter Ball", "ball triggerEnter Zone"}));
}

TEST(PhysicsEvents, AMovingTriggerKeepsItsPairsUntilItReallyLeaves) {
    // Moving a static trigger rebuilds it in the world; that must not read as exit and enter.
    PhysicsScene s(kInside);
    s.run(0.2f);
    for (int i = 0; i < 20; ++i) {
        // The zone drifts to x = 0.38 at most, while it reaches 1.5 m to each side, so the ball's
        // centre stays well inside throughout.
        s.obj("Zone").setPosition({0.02f * float(i), 0, 0});
        s.run(kStep);
    }
    EXPECT_EQ(PhysicsProbe::log(), (Lines{"zone triggerEnter Ball", "ball triggerEnter Zone"}));
    // Far enough in one move that the pair has to end, and as both sides are still active, both
    // hear it.
    s.obj("Zone").setPosition({0, 50, 0});
    s.run(0.2f);
    EXPECT_EQ(PhysicsProbe::log(), (Lines{"zone triggerEnter Ball", "ball triggerEnter Zone",
                                          "zone triggerExit Ball", "ball triggerExit Zone"}));
}

TEST(PhysicsEvents, APartMovedWithinItsBodyKeepsItsColliderAndPairs) {
    // The cart hangs weightless with its bumper inside the zone; the bumper slides about in it.
    PhysicsScene s(R"({"objects": [
      {"name": "Zone", "components": [
        {"type": "Collider", "size": [3, 3, 3], "isTrigger": true},
        {"type": "PhysicsProbe", "label": "zone"}]},
      {"name": "Cart", "position": [0, 1, 0], "components": [
        {"type": "Rigidbody", "useGravity": false}],
       "children": [{"name": "Bumper", "position": [0, -1, 0], "components": [
         {"type": "Collider", "shape": "Sphere", "radius": 0.25}]}]}
    ]})");
    s.run(0.1f);
    // The id stands for the collider in the physics world. If the part were removed and added
    // again the id could change, so comparing it later shows whether the part was kept.
    physics::ColliderId id = s.get<Collider>("Cart/Bumper").id();
    for (int i = 1; i <= 10; ++i) {
        // The cart is at y = 1, so the bumper stays at world height 0 and slides to x = 1. With
        // its radius it reaches 1.25, still inside the zone's 1.5.
        s.obj("Cart/Bumper").setLocalPosition({0.1f * float(i), -1, 0});
        s.obj("Cart/Bumper").touchTransform();
        s.run(kStep);
    }
    EXPECT_EQ(s.get<Collider>("Cart/Bumper").id(), id) << "moved, not built again";
    RaycastHit hit;
    // Aimed at the bumper's last position, 1 m from where it started and so beyond its radius of
    // 0.25. The zone lies in the path too but is a trigger, which this query skips by default.
    ASSERT_TRUE(Physics::raycast({1, 5, 0}, {0, -1, 0}, 10, Physics::kAllLayers, hit));
    EXPECT_EQ(hit.object(), &s.obj("Cart/Bumper")) << "the world has the part where it is now";
    EXPECT_EQ(PhysicsProbe::log(), (Lines{"zone triggerEnter Cart/Bumper"}));
    s.obj("Cart/Bumper").setPosition({0, 20, 0});
    s.run(0.1f);
    EXPECT_EQ(PhysicsProbe::log(),
              (Lines{"zone triggerEnter Cart/Bumper", "zone triggerExit Cart/Bumper"}));
}

TEST(PhysicsEvents, CollisionEnterCarriesTheImpactThenStays) {
    PhysicsScene s(std::string(R"({"objects": [)") + kFloor + R"(,
      {"name": "Ball", "position": [0, 1.25, 0], "components": [
        {"type": "Rigidbody", "mass": 1}, {"type": "Collider", "shape": "Sphere", "radius": 0.25},
        {"type": "PhysicsProbe", "label": "ball"}]}]})");
    // The shared floor has no probe, so one is added before the first step, in time for the
    // impact.
    s.obj("Floor").addComponent<PhysicsProbe>()->label = "floor";
    s.run(1);
    // The probe stores stays without logging them, so the log holds just the enters. A bounce that
    // broke contact and landed again would add lines.
    EXPECT_EQ(PhysicsProbe::log(),
              (Lines{"floor collisionEnter Ball", "ball collisionEnter Floor"}));
    auto& ball = s.get<PhysicsProbe>("Ball");
    auto& floor = s.get<PhysicsProbe>("Floor");
    ASSERT_GE(ball.collisions.size(), 2u) << "stays follow the enter";
    const Collision& hit = ball.collisions[0];
    EXPECT_EQ(hit.collider, &s.get<Collider>("Floor"));
    EXPECT_EQ(hit.rigidbody, nullptr) << "the floor is static";
    // Falling 1 m: about 4.4 m/s, seen from the ball as the floor coming up.
    EXPECT_NEAR(hit.relativeVelocity.y, 4.4f, 0.25f);
    ASSERT_GE(hit.contactCount, 1);
    EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-3f) << "from the floor towards the ball";
    EXPECT_NEAR(hit.contacts[0].point.y, 0.0f, 0.05f);
    // The same impact from the floor's side: the other party is now the ball, and both the
    // relative velocity and the normal change sign.
    const Collision& seen = floor.collisions[0];
    EXPECT_EQ(seen.rigidbody, &s.get<Rigidbody>("Ball"));
    EXPECT_NEAR(seen.relativeVelocity.y, -4.4f, 0.25f);
    EXPECT_NEAR(seen.contacts[0].normal.y, -1.0f, 1e-3f);
}

TEST(PhysicsEvents, AThrowingHookIsLoggedAndTheOthersStillHear) {
    PhysicsScene s(kDropThrough);
    s.get<PhysicsProbe>("Zone").throwOnEnter = true;
    s.run(2);
    // The probe logs its line before it throws, so the failed enter still counts. The second line
    // is the exit, which shows that the zone goes on receiving hooks after its failure.
    EXPECT_EQ(PhysicsScene::hooks("zone").size(), 2u);
    EXPECT_EQ(PhysicsScene::hooks("bumper").size(), 2u);
    bool logged = false;
    for (auto& l : Log::lines())
        logged |= l.find("PhysicsProbe.onTriggerEnter on \"Zone\": probe asked to fail") !=
                  std::string::npos;
    EXPECT_TRUE(logged);
}

} // namespace
} // namespace lh::test
