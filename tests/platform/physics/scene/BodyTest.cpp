/*
 * Runs small scenes through the engine at one physics step per frame and checks where bodies end
 * up and how fast they move. The tests change objects or bodies through the scene API, step, and
 * then read position, velocity or a raycast back, so they cover both directions of the link
 * between scene objects and the physics world. Changes need a step before their effect is read.
 * Expected heights follow from the shared floor, whose top is at y = 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/Physics.h"
#include "tests/platform/physics/scene/PhysicsScene.h"

namespace lh::test {
namespace {

// Puts the shared floor first and the caller's objects after it. The argument may hold several
// objects separated by commas, but an empty one would leave a trailing comma in the array.
std::string scene(const std::string& objects) {
    return std::string(R"({"objects": [)") + kFloor + ", " + objects + "]}";
}

TEST(PhysicsBodies, FallAndComeToRestOnTheFloor) {
    // Where the object settles shows that its shape, scale and parts reached the world.
    struct Case {
        const char* what;
        const char* crate;
        // Height of the object's origin at rest, not of its collider's centre. With the collider's
        // centre 1 m below the origin and a half height of 0.5, the origin rests at 1.5. The child
        // part sits 2 m down and is 0.5 high after scaling, which gives 2 + 0.25 = 2.25.
        float restY;
        // Rows that leave this out get 3 cm; the hull row needs more.
        float tolerance = 0.03f;
    } cases[] = {
        {"unit box", R"({"name": "Crate", "position": [0, 3, 0], "components": [
            {"type": "Rigidbody", "mass": 10}, {"type": "Collider"}]})",
         0.5f},
        {"scaled box", R"({"name": "Crate", "position": [0, 3, 0], "scale": [2, 2, 2],
            "components": [{"type": "Rigidbody", "mass": 10}, {"type": "Collider"}]})",
         1.0f},
        {"offset centre", R"({"name": "Crate", "position": [0, 3, 0], "components": [
            {"type": "Rigidbody", "mass": 10}, {"type": "Collider", "center": [0, -1, 0]}]})",
         1.5f},
        {"part on a child", R"({"name": "Crate", "position": [0, 3, 0],
            "components": [{"type": "Rigidbody", "mass": 10, "centerOfMass": [0, -2, 0]}],
            "children": [{"name": "Foot", "position": [0, -2, 0], "scale": [1, 0.5, 1],
              "components": [{"type": "Collider"}]}]})",
         2.25f},
        {"sphere", R"({"name": "Crate", "position": [0, 3, 0], "components": [
            {"type": "Rigidbody", "mass": 10}, {"type": "Collider", "shape": "Sphere", "radius": 0.3}]})",
         0.3f},
        {"capsule lying along x", R"({"name": "Crate", "position": [0, 3, 0], "components": [
            {"type": "Rigidbody", "mass": 10, "freezeRotationX": true, "freezeRotationY": true,
             "freezeRotationZ": true},
            {"type": "Collider", "shape": "Capsule", "radius": 0.25, "height": 2, "direction": "X"}]})",
         0.25f},
        {"convex mesh (a 1 x 0.6 x 1 block)", R"({"name": "Crate", "position": [0, 3, 0],
            "components": [{"type": "Rigidbody", "mass": 10}, {"type": "Collider", "shape": "Mesh",
              "convex": true, "vertices": [[-0.5, -0.3, -0.5], [0.5, -0.3, -0.5], [-0.5, 0.3, -0.5],
                [0.5, 0.3, -0.5], [-0.5, -0.3, 0.5], [0.5, -0.3, 0.5], [-0.5, 0.3, 0.5],
                [0.5, 0.3, 0.5]]}]})",
         0.3f, 0.05f}, // the world keeps a skin of a few cm around hulls
        {"onto a static triangle mesh 1 m up", R"({"name": "Crate", "position": [0, 3, 0],
            "components": [{"type": "Rigidbody", "mass": 10}, {"type": "Collider"}]},
          {"name": "Deck", "position": [0, 1, 0], "components": [{"type": "Collider",
            "shape": "Mesh", "vertices": [[-3, 0, -3], [3, 0, -3], [3, 0, 3], [-3, 0, 3]],
            "triangles": [0, 2, 1, 0, 3, 2]}]})",
         1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene s(scene(c.crate));
        s.run(0.5f);
        // Free fall for 0.5 s covers about 1.2 m from y = 3. The highest resting place in the
        // table is 2.25, so 2.5 separates a body that fell from one that never moved in every row.
        EXPECT_LT(s.obj("Crate").position().y, 2.5f) << "falling";
        s.run(4);
        Rigidbody& rb = s.get<Rigidbody>("Crate");
        EXPECT_NEAR(s.obj("Crate").position().y, c.restY, c.tolerance);
        // A sideways drift would mean the shape reached the world lopsided or the body tipped
        // over.
        EXPECT_NEAR(s.obj("Crate").position().x, 0.0f, 0.01f);
        EXPECT_LT(rb.velocity.magnitude(), 0.05f);
        EXPECT_TRUE(rb.sleeping) << "at rest it goes to sleep";
        // The streamed front() is evaluated only when the expectation fails, so it never runs on
        // an empty log.
        EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
    }
}

TEST(PhysicsBodies, MovingTheObjectTeleportsTheBody) {
    // Through the transform API, or by writing the local position directly.
    struct Case {
        const char* what;
        void (*move)(SceneObject&);
    } cases[] = {
        {"setPosition",
         [](SceneObject& o) {
             o.setPosition({5, 3, 0});
         }},
        {"local field",
         [](SceneObject& o) {
             o.setLocalPosition({5, 3, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene s(scene(R"({"name": "Crate", "position": [0, 0.5, 0], "components": [
            {"type": "Rigidbody", "mass": 10}, {"type": "Collider"}]})"));
        s.run(3);
        // The body must be asleep before the move; otherwise the test would not show that moving
        // the object also wakes it.
        ASSERT_TRUE(s.get<Rigidbody>("Crate").sleeping);
        c.move(s.obj("Crate"));
        s.run(0.1f);
        Vec3 p = s.obj("Crate").position();
        // Only x is held to a millimetre, since gravity acts along y. In 0.1 s the crate falls
        // about 5 cm, which is why y has to lie between 2.5 and 3.
        EXPECT_NEAR(p.x, 5.0f, 1e-3f) << "stays where it was put";
        EXPECT_LT(p.y, 3.0f) << "and falls from there";
        EXPECT_GT(p.y, 2.5f);
        s.run(3);
        // The floor reaches 20 m from its centre, so the crate still lands on it at x = 5.
        EXPECT_NEAR(s.obj("Crate").position().y, 0.5f, 0.03f);
        EXPECT_NEAR(s.obj("Crate").position().x, 5.0f, 1e-3f);
    }
}

TEST(PhysicsBodies, KinematicBodiesAreHeldAndFollowTheirObject) {
    PhysicsScene s(scene(R"(
      {"name": "Lift", "position": [0, 2, 0], "components": [
        {"type": "Rigidbody", "isKinematic": true}, {"type": "Collider", "size": [3, 0.2, 3]}]},
      {"name": "Box", "position": [0, 2.6, 0], "components": [
        {"type": "Rigidbody", "mass": 5}, {"type": "Collider"}]},
      {"name": "Drop", "position": [10, 5, 0], "components": [
        {"type": "Rigidbody", "mass": 5}, {"type": "Collider"}]})"));
    // Switched at run time while falling: held in mid-air, then let go.
    s.run(0.5f);
    Rigidbody& drop = s.get<Rigidbody>("Drop");
    drop.setKinematic(true);
    s.run(kStep);
    // Read one step after the switch, so this is the height at which the body is held, not the
    // last one of its fall.
    float held = s.obj("Drop").position().y;
    EXPECT_LT(held, 4.5f);

    s.run(1);
    EXPECT_NEAR(s.obj("Lift").position().y, 2.0f, 1e-6f) << "gravity does not move it";
    // The lift's top is at 2 + 0.1 and the box's half height is 0.5, so the box starts exactly at
    // its resting height of 2.6.
    EXPECT_NEAR(s.obj("Box").position().y, 2.6f, 0.02f) << "and it carries the box";

    // Raised by game code, it lifts the box with it.
    for (int i = 0; i < 100; ++i) {
        // One centimetre per step is 0.5 m/s, and 100 steps add up to 1 m. Stepping after each
        // small move lets the lift carry the box, where a single 1 m move would be a jump.
        s.obj("Lift").setPosition(s.obj("Lift").position() + Vec3{0, 0.01f, 0});
        s.run(kStep);
    }
    EXPECT_NEAR(s.obj("Lift").position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(s.obj("Box").position().y, 3.6f, 0.03f);

    // By now 150 steps have passed since the height was taken, so even slow sinking would show.
    EXPECT_NEAR(s.obj("Drop").position().y, held, 1e-6f);
    // The speed gained while falling must be gone, so that the body starts from rest when
    // released.
    EXPECT_EQ(drop.velocity, Vec3::zero());
    drop.setKinematic(false);
    s.run(0.3f);
    // From rest, 0.3 s of fall is about 0.44 m, well past the 0.2 m asked for.
    EXPECT_LT(s.obj("Drop").position().y, held - 0.2f) << "falls again";
}

// The shelf has no Rigidbody and is never moved itself; only its parent is. The new position has
// to reach the static collider through the hierarchy.
TEST(PhysicsBodies, StaticCollidersFollowTheirObjectUnderAMovingParent) {
    PhysicsScene s(scene(R"(
      {"name": "Rig", "children": [{"name": "Shelf", "position": [0, 1, 0],
        "components": [{"type": "Collider", "size": [3, 0.2, 3]}]}]},
      {"name": "Box", "position": [0, 1.6, 0], "components": [
        {"type": "Rigidbody", "mass": 5}, {"type": "Collider"}]})"));
    s.run(1);
    EXPECT_NEAR(s.obj("Box").position().y, 1.6f, 0.02f);
    for (int i = 0; i < 50; ++i) {
        // 50 moves of 2 cm raise the rig by 1 m, and the box's resting height goes from 1 + 0.1 +
        // 0.5 = 1.6 to 2.6.
        s.obj("Rig").setPosition(s.obj("Rig").position() + Vec3{0, 0.02f, 0});
        s.run(kStep);
    }
    s.run(0.5f);
    EXPECT_NEAR(s.obj("Box").position().y, 2.6f, 0.03f) << "the shelf went up with its parent";
    // This puts the shelf at y = -9, below the floor, so nothing is left between the box and the
    // floor. The fall of about 2.1 m takes some 0.65 s.
    s.obj("Rig").setPosition({0, -10, 0}); // a jump, not a sweep
    s.run(1.5f);
    EXPECT_NEAR(s.obj("Box").position().y, 0.5f, 0.03f) << "fell to the floor";
}

TEST(PhysicsBodies, DragSlowsAFreeBody) {
    struct Case {
        float drag;
        float after1s; // m/s, from 10 m/s: about 10 e^(-drag)
    } cases[] = {{0, 10}, {1, 3.68f}, {5, 0.067f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        PhysicsScene s(R"({"objects": [{"name": "Puck", "components": [
          {"type": "Rigidbody", "useGravity": false, "velocity": [10, 0, 0], "drag": )" +
                       std::to_string(c.drag) + R"(}, {"type": "Collider"}]}]})");
        s.run(1);
        Rigidbody& rb = s.get<Rigidbody>("Puck");
        // The band is 15 % plus a small absolute part for values near zero. For drag 5 it spans
        // about 0.056 to 0.078, so a plain factor of 1 - 5 * 0.02 per step, which ends near 0.052,
        // would fail.
        EXPECT_NEAR(rb.velocity.x, c.after1s, c.after1s * 0.15f + 1e-3f);
        EXPECT_NEAR(rb.velocity.y, 0.0f, 1e-6f);
    }
}

TEST(PhysicsBodies, ForcesAndVelocityWritesChangeTheMotion) {
    // A free 2 kg body, one 0.02 s step after each push.
    struct Case {
        const char* what;
        void (*push)(Rigidbody&);
        // Force is divided by mass and lasts one step: 10 / 2 * 0.02 = 0.1 m/s. Acceleration skips
        // the mass and gives 0.2, an impulse gives 10 / 2 = 5 at once, and a velocity change gives
        // the full 10.
        float vx;
    } cases[] = {
        {"force",
         [](Rigidbody& rb) {
             rb.addForce({10, 0, 0});
         },
         10 / 2.0f * kStep},
        {"acceleration",
         [](Rigidbody& rb) {
             rb.addForce({10, 0, 0}, ForceMode::Acceleration);
         },
         10 * kStep},
        {"impulse",
         [](Rigidbody& rb) {
             rb.addForce({10, 0, 0}, ForceMode::Impulse);
         },
         5},
        {"velocity change",
         [](Rigidbody& rb) {
             rb.addForce({10, 0, 0}, ForceMode::VelocityChange);
         },
         10},
        {"velocity written",
         [](Rigidbody& rb) {
             rb.velocity = {3, 0, 0};
         },
         3},
        {"velocity written, then a push",
         [](Rigidbody& rb) {
             rb.velocity = {3, 0, 0};
             // Both must count: 3 written plus 1 pushed is 4. A result of 3 or 1 would mean that
             // one of them overwrote the other.
             rb.addForce({1, 0, 0}, ForceMode::VelocityChange);
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene s(R"({"objects": [{"name": "Puck", "components": [
          {"type": "Rigidbody", "mass": 2, "useGravity": false, "angularDrag": 0},
          {"type": "Collider"}]}]})");
        s.run(kStep);
        Rigidbody& rb = s.get<Rigidbody>("Puck");
        c.push(rb);
        s.run(kStep);
        EXPECT_NEAR(rb.velocity.x, c.vx, 1e-4f);
        s.run(kStep);
        // A force that stayed on would double the first row to 0.2 m/s here.
        EXPECT_NEAR(rb.velocity.x, c.vx, 1e-4f) << "a force lasts one step";
    }
}

TEST(PhysicsBodies, ReparentedUnderABodyAColliderBecomesOneOfItsParts) {
    PhysicsScene s(scene(R"(
      {"name": "Crate", "position": [0, 0.5, 0], "components": [
        {"type": "Rigidbody", "mass": 10}, {"type": "Collider"}]},
      {"name": "Lid", "position": [0, 3, 0], "components": [{"type": "Collider"}]})"));
    s.run(0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers, hit));
    // The ray comes from above, so it meets the lid before the crate beneath it.
    EXPECT_EQ(hit.object(), &s.obj("Lid"));
    EXPECT_EQ(hit.rigidbody, nullptr);
    s.obj("Lid").setParent(&s.obj("Crate"));
    s.run(kStep);
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers, hit));
    // Reparenting changes the path by which the object is found, from "Lid" to "Crate/Lid". The
    // raycast must still name the lid as the object hit, while its body is now the crate's.
    EXPECT_EQ(hit.object(), &s.obj("Crate/Lid"));
    EXPECT_EQ(hit.rigidbody, &s.get<Rigidbody>("Crate"));
    s.obj("Crate/Lid").setParent(nullptr);
    s.run(kStep);
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, 20, Physics::kAllLayers, hit));
    EXPECT_EQ(hit.rigidbody, nullptr) << "static again";
}

TEST(PhysicsBodies, ALoadedSceneStartsFromAFreshWorld) {
    PhysicsScene s(scene(R"({"name": "Crate", "position": [0, 3, 0], "components": [
        {"type": "Rigidbody", "mass": 10}, {"type": "Collider"}]})"));
    s.run(2);
    // An assertion, because the check after reloading means something only if the old crate has
    // left its starting height.
    ASSERT_NEAR(s.obj("Crate").position().y, 0.5f, 0.03f);
    s.engine->loadScene("S");
    s.run(kStep);
    // One step of fall is only a few millimetres, so a fresh crate is still above 2.9 while the
    // old one lay at 0.5. The crate is looked up by path again each time, so no reference into the
    // old scene is used.
    EXPECT_GT(s.obj("Crate").position().y, 2.9f) << "the new crate starts at the top again";
    s.run(2);
    EXPECT_NEAR(s.obj("Crate").position().y, 0.5f, 0.03f);
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
}

} // namespace
} // namespace lh::test
