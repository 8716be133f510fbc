/*
 * Casts rays, segments, boxes and spheres into one fixed scene and checks which collider each
 * query reports and at what distance. The scene puts a trigger, a wall and a slab in a row along
 * +z, each on a different layer or of a different kind, so the mask and trigger options alone
 * decide where a ray stops. A crate with a body stands off to one side.
 */
#include <gtest/gtest.h>

#include "platform/physics/Physics.h"
#include "tests/platform/physics/scene/PhysicsScene.h"

namespace lh::test {
namespace {

// Along +z from the origin: a trigger, a wall on "Walls", a slab on "Terrain".
const char* kRange = R"({"objects": [
  {"name": "Zone", "position": [0, 0, 2], "components": [
    {"type": "Collider", "size": [2, 2, 1], "isTrigger": true}]},
  {"name": "Wall", "layer": "Walls", "position": [0, 0, 5], "components": [
    {"type": "Collider", "size": [2, 2, 1]}]},
  {"name": "Slab", "layer": "Terrain", "position": [0, 0, 10], "components": [
    {"type": "Collider", "size": [2, 2, 1]}]},
  {"name": "Crate", "position": [4, 0, 0], "components": [
    {"type": "Rigidbody", "useGravity": false}, {"type": "Collider"}]}
]})";

TEST(PhysicsQueries, RaysStopAtTheFirstColliderTheMaskAndTriggerChoiceLetThrough) {
    PhysicsScene s(kRange);
    EXPECT_EQ(s.obj("Slab").layer, 8) << "layer named in the scene";
    struct Case {
        const char* what;
        uint32_t mask;
        QueryTriggers triggers;
        const char* hit; // null: nothing
        // Distance to the near face. The colliders are 1 m deep, so the wall at z = 5 is hit at
        // 4.5.
        float distance;
    } cases[] = {
        {"everything", Physics::kAllLayers, QueryTriggers::Ignore, "Wall", 4.5f},
        {"through the wall's layer", Physics::mask({"Terrain"}), QueryTriggers::Ignore, "Slab",
         9.5f},
        {"asking for triggers", Physics::kAllLayers, QueryTriggers::Collide, "Zone", 1.5f},
        {"a layer with nothing on it", Physics::mask({"Water"}), QueryTriggers::Ignore, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        // The direction has length 2 on purpose: distances must still come out in metres, 4.5 for
        // the wall and not 2.25.
        bool any = Physics::raycast({0, 0, 0}, {0, 0, 2}, 50, c.mask, hit, c.triggers);
        ASSERT_EQ(any, c.hit != nullptr);
        if (!any) continue;
        EXPECT_EQ(hit.object(), &s.obj(c.hit));
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_EQ(hit.point, (Vec3{0, 0, c.distance}));
        EXPECT_EQ(hit.normal, (Vec3{0, 0, -1}));
    }
    RaycastHit none;
    // The ray ends at 4, before the wall's face at 4.5. It does cross the trigger, which is
    // ignored by default.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 4, Physics::kAllLayers, none))
        << "short of the wall";
}

TEST(PhysicsQueries, LinecastOverlapAndSphereCast) {
    PhysicsScene s(kRange);
    RaycastHit hit;
    // Cast backwards from behind the slab, so the slab comes before the wall.
    EXPECT_TRUE(Physics::linecast({0, 0, 12}, {0, 0, 0}, Physics::kAllLayers, hit));
    EXPECT_EQ(hit.object(), &s.obj("Slab"));
    // The gap between the wall's back at 5.5 and the slab's front at 9.5 holds nothing.
    EXPECT_FALSE(Physics::linecast({0, 0, 6}, {0, 0, 9}));

    std::vector<Collider*> found;
    // The second argument is half extents: the box covers x from -0.5 to 4.5 and z up to 5.2,
    // taking in wall and crate but not the slab.
    EXPECT_EQ(Physics::overlapBox({2, 0, 0}, {2.5f, 1, 5.2f}, Quat::identity(), Physics::kAllLayers,
                                  found),
              2u);
    EXPECT_EQ(found, (std::vector<Collider*>{&s.get<Collider>("Wall"), &s.get<Collider>("Crate")}))
        << "the trigger is left out";
    Physics::overlapBox({2, 0, 0}, {2.5f, 1, 5.2f}, Quat::identity(), Physics::kAllLayers, found,
                        QueryTriggers::Collide);
    // Three and not five, so a query replaces what the vector held before.
    EXPECT_EQ(found.size(), 3u);

    ASSERT_TRUE(Physics::sphereCast({4, 0, -5}, 0.4f, {0, 0, 1}, 20, Physics::kAllLayers, hit));
    EXPECT_EQ(hit.object(), &s.obj("Crate"));
    EXPECT_EQ(hit.rigidbody, &s.get<Rigidbody>("Crate"));
    // Distance travelled by the sphere's centre: 4.5 m to the crate's face, less the radius.
    EXPECT_NEAR(hit.distance, 4.5f - 0.4f, 0.02f);
}

TEST(PhysicsQueries, AnUnknownLayerNameIsRefusedByName) {
    PhysicsScene s(kRange);
    try {
        Physics::mask({"Terrain", "Lava"});
        ADD_FAILURE() << "accepted";
    } catch (const physics::PhysicsError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Lava\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(Physics::nameToLayer("Walls"), 9);
    // Looking up a single name reports an unknown one as -1, whereas building a mask throws.
    EXPECT_EQ(Physics::nameToLayer("Lava"), -1);
}

} // namespace
} // namespace lh::test
