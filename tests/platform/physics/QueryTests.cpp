/*
 * Checks rays, lines, swept spheres and box overlaps against scenes whose distances can be worked
 * out by hand. QueryFixture rebuilds the same row of colliders before each test, and the tests
 * vary the filter to decide which of them answers. The swept sphere also gets a test of its own,
 * with many sweeps at a turned box compared with a slow numeric search.
 */
#include "platform/physics/PhysicsServer.h"
#include "tests/platform/physics/PhysicsTestWorld.h"

#include <gtest/gtest.h>

using namespace lh;
using namespace lh::physics;

namespace {

constexpr int kTerrain = 8, kWalls = 9;

// Looking down +z from (0, 1, 0): a trigger at z = 3, a ball at z = 5, a wall at z = 10.
struct QueryFixture : ::testing::Test {
    test::TestWorld t{WorldDesc{}, false};
    ColliderId ground, wall, zone, ballCollider;
    BodyId ball;
    void SetUp() override {
        ground = t.server.createCollider(
            t.world, ColliderDesc::box({50, 1, 50}).at(Vec3{0, -1, 0}).onLayer(kTerrain));
        wall = t.server.createCollider(
            t.world, ColliderDesc::box({5, 5, 0.5f}).at(Vec3{0, 0, 10}).onLayer(kWalls));
        // The zone and the ball name no layer and so stay on layer 0, while the ground and the
        // wall have their own; the mask tests depend on this.
        zone = t.server.createCollider(
            t.world, ColliderDesc::box({1, 1, 0.25f}).at(Vec3{0, 1, 3}).trigger());
        BodyDesc d;
        d.pose.position = {0, 1, 5};
        d.useGravity = false;
        ball = t.server.createBody(t.world, d);
        ballCollider = t.server.createCollider(t.world, ColliderDesc::sphere(0.5f), ball);
    }
};

} // namespace

TEST_F(QueryFixture, RaycastReturnsTheFirstSolidHit) {
    // The direction has length 2 on purpose: the distance must still come out in metres. The
    // ball's near side is at 5 - 0.5 = 4.5, so scaling by the direction would give 2.25.
    auto hit = t.server.raycast(t.world, {0, 1, 0}, {0, 0, 2}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ballCollider) << "triggers are skipped by default";
    EXPECT_EQ(hit->body, ball);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    EXPECT_FALSE(t.server.raycast(t.world, {0, 1, 0}, {0, 0, 1}, 4.4f)) << "maxDistance honoured";

    QueryFilter withTriggers;
    withTriggers.hitTriggers = true;
    auto trig = t.server.raycast(t.world, {0, 1, 0}, {0, 0, 1}, 100, withTriggers);
    ASSERT_TRUE(trig);
    EXPECT_EQ(trig->collider, zone);
    // The zone's near face is at 3 - 0.25 = 2.75.
    EXPECT_NEAR(trig->distance, 2.75f, 1e-3f);
}

TEST_F(QueryFixture, MaskAndIgnoredBodyLetTheRayPassThrough) {
    struct Case {
        const char* name;
        QueryFilter filter;
        ColliderId expect;
    };
    QueryFilter noDefault;
    noDefault.layerMask = kAllLayers & ~layerBit(0);
    QueryFilter ignoreBall;
    ignoreBall.ignoreBody = ball;
    QueryFilter onlyTerrain;
    onlyTerrain.layerMask = layerBit(kTerrain);
    // Without layer 0 or without the ball's body the ray goes on to the wall. With terrain alone
    // it finds nothing, since it runs level 1 m above the ground; an empty ColliderId stands for
    // that miss.
    for (const Case& c :
         {Case{"default layer masked out", noDefault, wall}, Case{"ball ignored", ignoreBall, wall},
          Case{"only terrain", onlyTerrain, ColliderId{}}}) {
        auto hit = t.server.raycast(t.world, {0, 1, 0}, {0, 0, 1}, 100, c.filter);
        EXPECT_EQ(hit ? hit->collider : ColliderId{}, c.expect) << c.name;
    }
}

TEST_F(QueryFixture, MaskAppliesPerColliderOfABody) {
    // A body with a near collider on Default and a far one on Walls.
    BodyDesc d;
    d.pose.position = {20, 1, 0};
    d.useGravity = false;
    BodyId b = t.server.createBody(t.world, d);
    t.server.createCollider(t.world, ColliderDesc::box({0.5f, 0.5f, 0.5f}).at(Vec3{0, 0, 2}), b);
    ColliderId far = t.server.createCollider(
        t.world, ColliderDesc::box({0.5f, 0.5f, 0.5f}).at(Vec3{0, 0, 6}).onLayer(kWalls), b);
    QueryFilter walls;
    walls.layerMask = layerBit(kWalls);
    // The near box spans z = 1.5 to 2.5 and the far one 5.5 to 6.5. The mask must be tested
    // against the collider's layer, not the body's: the ray passes the near box and stops in the
    // same body at 6 - 0.5 = 5.5.
    auto hit = t.server.raycast(t.world, {20, 1, 0}, {0, 0, 1}, 9, walls);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, far);
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
}

TEST_F(QueryFixture, RaycastAllIsSortedAndHasOneHitPerCollider) {
    std::vector<RayHit> hits;
    QueryFilter f;
    f.hitTriggers = true;
    // An assertion, because the lines below index three entries and would read past the end of a
    // shorter list.
    ASSERT_EQ(t.server.raycastAll(t.world, {0, 1, 0}, {0, 0, 1}, 100, hits, f), 3u);
    EXPECT_EQ(hits[0].collider, zone);
    EXPECT_EQ(hits[1].collider, ballCollider);
    EXPECT_EQ(hits[2].collider, wall);
    EXPECT_LT(hits[0].distance, hits[1].distance);
    EXPECT_LT(hits[1].distance, hits[2].distance);
    // Down through the terrain only the ground answers, once.
    ASSERT_EQ(t.server.raycastAll(t.world, {30, 5, 30}, {0, -1, 0}, 100, hits), 1u);
    // The vector still held three hits from the first call, so finding the ground at index 0 shows
    // that new results replace old ones.
    EXPECT_EQ(hits[0].collider, ground);
}

TEST_F(QueryFixture, LinecastStopsAtItsEndPoint) {
    // The line ends at z = 4.4, 0.1 m short of the ball.
    EXPECT_FALSE(t.server.linecast(t.world, {0, 1, 0}, {0, 1, 4.4f}));
    auto hit = t.server.linecast(t.world, {0, 1, 0}, {0, 1, 6});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ballCollider);
    // Metres from the start, not the fraction of the 6 m line, which would be 0.75.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

TEST_F(QueryFixture, OverlapBoxListsTouchingCollidersOnly) {
    std::vector<ColliderId> out;
    // Around the ball, reaching down into the ground.
    t.server.overlapBox(t.world, {0, 0.5f, 5}, {1, 0.6f, 1}, Quat::identity(), out);
    // The box reaches down to 0.5 - 0.6 = -0.1, just into the ground. Comparing vectors also fixes
    // the order: ground before ball.
    EXPECT_EQ(out, (std::vector<ColliderId>{ground, ballCollider}));
    // Rotated 45 degrees the box's corner reaches the ball 1.15 m away; unrotated it does not.
    t.server.overlapBox(t.world, {1.15f, 1, 5}, {0.5f, 0.5f, 0.5f}, Quat::identity(), out);
    // Unrotated, the box's near face is at 1.15 - 0.5 = 0.65, outside the ball's radius of 0.5.
    // Turned, its edge reaches 0.5 * 1.414 = 0.707 from the centre, to 0.44, which is inside.
    EXPECT_TRUE(out.empty());
    t.server.overlapBox(t.world, {1.15f, 1, 5}, {0.5f, 0.5f, 0.5f}, Quat::euler(0, 45, 0), out);
    EXPECT_EQ(out, (std::vector<ColliderId>{ballCollider}));

    QueryFilter f;
    f.layerMask = layerBit(kTerrain);
    t.server.overlapBox(t.world, {0, 0.5f, 5}, {1, 0.6f, 1}, Quat::identity(), out, f);
    EXPECT_EQ(out, (std::vector<ColliderId>{ground}));
    f.layerMask = kAllLayers;
    f.hitTriggers = true;
    // This box lies wholly inside the zone, so containment counts as overlap even where no
    // surfaces cross.
    t.server.overlapBox(t.world, {0, 1, 3}, {0.2f, 0.2f, 0.2f}, Quat::identity(), out, f);
    EXPECT_EQ(out, (std::vector<ColliderId>{zone}));
}

TEST_F(QueryFixture, SphereCastStopsWhereTheSphereTouches) {
    // Down onto the ground: the centre stops one radius above it.
    auto hit = t.server.sphereCast(t.world, {-5, 5, 0}, 0.5f, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ground);
    // The distance is how far the centre travels, 5 - 0.5 = 4.5, while the hit point lies on the
    // surface, at y = 0.
    EXPECT_NEAR(hit->distance, 4.5f, 0.02f);
    EXPECT_NEAR(hit->point.y, 0.0f, 0.02f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
    // A ray passing 0.8 m beside the ball misses it; a 0.5 m sphere does not.
    EXPECT_EQ(t.server.raycast(t.world, {0.8f, 1, 0}, {0, 0, 1}, 100)->collider, wall);
    // The two radii add up to 1 m, more than the 0.8 m offset, so the sphere meets the ball before
    // the wall.
    auto side = t.server.sphereCast(t.world, {0.8f, 1, 0}, 0.5f, {0, 0, 1}, 100);
    ASSERT_TRUE(side);
    EXPECT_EQ(side->collider, ballCollider);
}

// A sphere swept past a turned box from all round: where it first touches the box's faces,
// edges or corners, against the touch found by walking the centre's distance to the box.
TEST(SphereCastAgainstABox, TouchesWhereTheDistanceFirstReachesTheRadius) {
    test::TestWorld t{WorldDesc{}, false};
    const Vec3 half{1, 0.5f, 0.75f}, centre{0, 2, 0};
    const Quat turn = Quat::euler(20, 35, 10);
    ColliderId box =
        t.server.createCollider(t.world, ColliderDesc::box(half).at(Pose{centre, turn}));
    // Moves the point into the box's own frame and clamps it to the half sizes, which gives the
    // nearest point of the box. Rotation keeps lengths, so the local distance is also the world
    // distance; inside the box it is 0.
    auto distanceToBox = [&](Vec3 p) {
        Vec3 l = turn.inverse() * (p - centre);
        Vec3 c{clamp(l.x, -half.x, half.x), clamp(l.y, -half.y, half.y),
               clamp(l.z, -half.z, half.z)};
        return distance(l, c);
    };
    const float r = 0.3f, length = 8;
    int faces = 0, rounded = 0, misses = 0;
    uint32_t seed = 12345;
    // The seed wraps modulo 2^32, and its top 24 bits divided by 2^24 give a value from 0 up to
    // but not including 1, exact in a float. The callers use braces, which evaluate left to right,
    // so the sequence of points does not depend on the compiler.
    auto random = [&] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f; };
    for (int i = 0; i < 300; ++i) {
        // From 4 m out, aimed at a point near the box (within 1.6 m of its centre).
        Vec3 from =
            centre + Vec3{random() - 0.5f, random() - 0.5f, random() - 0.5f}.normalized() * 4;
        Vec3 aim = centre + Vec3{random() - 0.5f, random() - 0.5f, random() - 0.5f} * 3.2f;
        Vec3 dir = (aim - from).normalized();
        // The reference: the first step whose distance is within the radius, then halving.
        float lo = 0, hi = -1;
        // Steps of 8 / 4000 = 2 mm; hi stays negative if no step touches. The box's corners are
        // 1.35 m from its centre, so with the radius contact is possible only within 1.65 m: a
        // sweep from 4 m out starts clear, and 8 m takes it past the box.
        for (int k = 1; k <= 4000 && hi < 0; ++k)
            if (distanceToBox(from + dir * (length * k / 4000)) <= r) hi = length * k / 4000;
        auto hit = t.server.sphereCast(t.world, from, r, dir, length);
        SCOPED_TRACE(i);
        if (hi < 0) {
            EXPECT_FALSE(hit) << "the reference finds no touch";
            ++misses;
            continue;
        }
        lo = hi - length / 4000;
        // The step before hi was still clear, so the touch lies in the last 2 mm. The conditional
        // chooses which end moves to mid, keeping hi on the touching side and lo on the clear
        // side.
        for (int k = 0; k < 40; ++k) {
            float mid = (lo + hi) / 2;
            (distanceToBox(from + dir * mid) <= r ? hi : lo) = mid;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider, box);
        EXPECT_NEAR(hit->distance, hi, 1e-3f);
        Vec3 at = from + dir * hit->distance;
        EXPECT_NEAR(distance(at, hit->point), r, 1e-3f) << "the contact is one radius away";
        EXPECT_LT(distanceToBox(hit->point), 1e-3f) << "on the box";
        // The normal must point from the contact to the sphere's centre; dividing by r gives that
        // vector unit length.
        EXPECT_NEAR(distance(hit->normal, (at - hit->point) / r), 0, 1e-2f);
        Vec3 l = turn.inverse() * (hit->point - centre);
        // Counts the local axes on which the contact lies at the box's limit: one means a face,
        // two an edge, three a corner. A contact at (1, 0.2, 0.75) counts two and goes to rounded.
        int onEdges = (std::fabs(std::fabs(l.x) - half.x) < 1e-3f) +
                      (std::fabs(std::fabs(l.y) - half.y) < 1e-3f) +
                      (std::fabs(std::fabs(l.z) - half.z) < 1e-3f);
        (onEdges >= 2 ? rounded : faces)++;
    }
    // These minimums keep the sample meaningful: if nearly all sweeps missed or met flat faces,
    // the checks above would prove little.
    EXPECT_GT(faces, 50);
    EXPECT_GT(rounded, 20) << "edges and corners are met too";
    EXPECT_GT(misses, 10);
}
