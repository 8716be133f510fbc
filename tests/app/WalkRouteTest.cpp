/*
 * Checks the planning of a walk around a vehicle and the steering along it, first on bare geometry
 * and then in the real gameplay scene. plan() turns a start, a goal and a footprint into a few
 * points, steer() gives the direction to the next of them, and cameraRelativeAxes() converts a
 * direction into stick axes. The geometry tests sample each leg against the footprint, while the
 * level tests sweep spheres along it through the physics world.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/WalkRoute.h"
#include "level_play/GameplayScene.h"
#include "level_play/Truck_Collision.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace lh::test {
namespace {

// In metres. The level tests sweep a sphere of radius 0.4 along the route, so 0.3 m is left
// between it and the vehicle's footprint.
constexpr float kMargin = 0.7f;

// A 2 m by 6 m vehicle at the origin, or turned and moved.
Footprint box(Vec3 origin = {}, float yaw = 0) {
    Footprint f;
    f.origin = origin;
    f.rotation = Quat::euler(0, yaw, 0);
    f.minX = -1, f.maxX = 1, f.minZ = -3, f.maxZ = 3;
    return f;
}

// Whether the leg a-b keeps out of the footprint grown by `m` (sampled every 5 cm).
bool legClear(const Footprint& f, Vec3 a, Vec3 b, float m) {
    // The added 1 keeps n above zero when a and b coincide, so the division below is always
    // defined.
    int n = int(distance(a, b) / 0.05f) + 1;
    for (int i = 0; i <= n; ++i) {
        // Moves the sample into the vehicle's own frame, where the footprint is a plain rectangle
        // even if the vehicle is turned.
        Vec3 l = f.rotation.inverse() * (lerp(a, b, float(i) / float(n)) - f.origin);
        // Strict comparisons: a point exactly on the grown border counts as clear. Height is
        // ignored.
        if (l.x > f.minX - m && l.x < f.maxX + m && l.z > f.minZ - m && l.z < f.maxZ + m)
            return false;
    }
    return true;
}

struct RouteCase {
    const char* name;
    Footprint f;
    Vec3 from, goal;
    // Counts the goal but not the start, so 1 is a straight walk and 3 is two corners and the
    // goal.
    int points; // in the planned route
};

TEST(WalkRoute, GoesStraightOrRoundTheFootprintKeepingTheMargin) {
    const RouteCase cases[] = {
        {"clear line beside it", box(), {-4, 0, -5}, {-4, 0, 5}, 1},
        {"across: round one corner", box(), {-4, 0, -5}, {4, 0, -1}, 2},
        {"straight through: round two", box(), {0, 0, -6}, {0, 0, 6}, 3},
        {"turned and moved", box({10, 0, 10}, 90), {10, 0, 4}, {10, 0, 16}, 3},
        {"no footprint", Footprint{}, {0, 0, -6}, {0, 0, 6}, 1},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        WalkRoute r;
        r.plan(c.from, c.goal, c.f, kMargin);
        ASSERT_EQ(r.count(), c.points);
        EXPECT_EQ(r.point(r.count() - 1), c.goal);
        Vec3 at = c.from;
        for (int i = 0; i < r.count(); ++i) {
            // An empty footprint has no border to keep away from, so only the point count and the
            // goal are checked.
            if (!c.f.empty()) {
                // Legs may run exactly along the margin, where rounding could put a sample just
                // inside it; the centimetre of slack allows for that.
                EXPECT_TRUE(legClear(c.f, at, r.point(i), kMargin - 0.01f)) << i;
            }
            at = r.point(i);
        }
    }
}

TEST(WalkRoute, TakesTheShorterWayRound) {
    WalkRoute r;
    // With the margin the sides are at x = 1.7 and -1.7. From x = 0.5 that is 1.2 m sideways to
    // the right and 2.2 m to the left.
    r.plan({0.5f, 0, -6}, {0.5f, 0, 6}, box(), kMargin); // nearer the right side
    ASSERT_EQ(r.count(), 3);
    EXPECT_GT(r.point(0).x, 1);
    EXPECT_GT(r.point(1).x, 1);
}

TEST(WalkRoute, AGoalOrStartWithinTheMarginIsReachedSquareToTheNearestSide) {
    // A zone centre beside the vehicle, closer than the margin, behind it from the start.
    WalkRoute r;
    // 0.4 m from the side at x = -1, inside the margin of 0.7. The last point but one must
    // therefore be straight out from that side, at x = -1.7 and z = 0.
    Vec3 goal{-1.4f, 0, 0};
    r.plan({3, 0, 0}, goal, box(), kMargin);
    ASSERT_GE(r.count(), 3);
    Vec3 approach = r.point(r.count() - 2);
    EXPECT_NEAR(approach.x, -1 - kMargin, 1e-4);
    EXPECT_NEAR(approach.z, 0, 1e-4);
    // Stops before the last leg, which has to enter the margin to reach this goal.
    for (int i = 0; i + 2 < r.count(); ++i)
        EXPECT_TRUE(legClear(box(), r.point(i), r.point(i + 1), kMargin - 0.01f)) << i;

    // The start is 0.2 m from the side at x = 1, so the route first steps out to x = 1.7 and then
    // goes straight to the goal.
    r.plan({1.2f, 0, 2}, {5, 0, 2}, box(), kMargin); // starts within the margin
    ASSERT_EQ(r.count(), 2);
    EXPECT_NEAR(r.point(0).x, 1 + kMargin, 1e-4);
}

TEST(WalkRoute, SteersAtEachWaypointOnceThenAtTheGoal) {
    WalkRoute r;
    r.plan({0, 1, -6}, {0, 1, 6}, box(), kMargin);
    ASSERT_EQ(r.count(), 3);
    Vec3 d = r.steer({0, 1, -6}, 0.3f);
    EXPECT_EQ(d, Vec3(r.point(0).x, 0, r.point(0).z + 6)) << "horizontal, towards the first";
    // 0.1 m away is within the reach of 0.3, so this call moves on to the next waypoint.
    r.steer(r.point(0) + Vec3{0.1f, 0, 0}, 0.3f);
    EXPECT_EQ(r.nextIndex(), 1);
    // Standing at the goal while waypoint 1 is still ahead must not skip it; otherwise the walk
    // could cut through the vehicle.
    r.steer(r.point(2), 0.3f);
    EXPECT_EQ(r.nextIndex(), 1) << "a waypoint is passed only when it is reached";
    r.steer(r.point(1), 0.3f);
    EXPECT_EQ(r.steer(r.point(2), 0.3f), Vec3::zero()) << "at the goal";
    EXPECT_EQ(r.nextIndex(), 2);
    WalkRoute none;
    // A route that was never planned steers nowhere.
    EXPECT_EQ(none.steer({1, 2, 3}, 0.3f), Vec3::zero());
}

struct AxesCase {
    const char* name;
    Vec3 cameraEuler;
    Vec3 direction;
    float horizontal, vertical;
};

// The larger of the two axes comes out as 0.5 and the other in proportion, whatever the length:
// {1, 0, 2} gives 0.25 and 0.5. A direction with only height gives 0 on both.
TEST(CameraRelativeAxes, ReadTheDirectionAgainstTheCameraYaw) {
    const AxesCase cases[] = {
        {"ahead of a camera looking north", {0, 0, 0}, {0, 0, 5}, 0, 0.5f},
        {"east of it", {0, 0, 0}, {3, 0, 0}, 0.5f, 0},
        {"camera looking east, north is left", {0, 90, 0}, {0, 0, 1}, -0.5f, 0},
        {"camera looking south, north is behind", {0, 180, 0}, {0, 0, 1}, 0, -0.5f},
        {"pitch and height ignored", {35, 90, 0}, {1, -4, 0}, 0, 0.5f},
        {"diagonal keeps its direction", {0, 0, 0}, {1, 0, 2}, 0.25f, 0.5f},
        {"no direction", {0, 0, 0}, {0, 3, 0}, 0, 0},
    };
    for (const AxesCase& c : cases) {
        SCOPED_TRACE(c.name);
        MoveAxes a = cameraRelativeAxes(c.direction, Quat::euler(c.cameraEuler));
        EXPECT_NEAR(a.horizontal, c.horizontal, 1e-5);
        EXPECT_NEAR(a.vertical, c.vertical, 1e-5);
    }
}

// Every level of the gameplay scene: the route from the driver's start point to his vehicle's
// boarding zone is free of solid colliders for a body of the driver's width.
class LevelWalks : public GameplayScene {
  protected:
    void expectWalkable(const std::string& vehicle) {
        SceneObject& driver = obj("Driver");
        SceneObject& zone = obj(vehicle + "/EnterZone");
        // Copied before the driver is switched off. Its height is not used; the sweeps set their
        // own.
        Vec3 from = driver.position();
        WalkRoute r;
        r.plan(from, zone.position(), Footprint::of(obj(vehicle)), kMargin);
        driver.setActive(false); // its own collider is not in the way
        // The driver is switched off just before, and a tick passes before the physics world is
        // queried.
        tick();
        for (int i = 0; i < r.count(); ++i) {
            // Two spheres of radius 0.4 cover 0.1 to 0.9 m and 0.9 to 1.7 m, about a standing
            // body, leaving out the lowest 10 cm.
            for (float height : {0.5f, 1.3f}) {
                Vec3 a{from.x, height, from.z}, b{r.point(i).x, height, r.point(i).z};
                RaycastHit hit;
                float len = distance(a, b);
                // A leg of no length has no direction; the test of `len` comes first so that it is
                // not divided by.
                bool blocked = len > 0 && Physics::sphereCast(a, 0.4f, (b - a) / len, len,
                                                              Physics::kAllLayers, hit);
                EXPECT_FALSE(blocked) << "leg " << i << " at " << height << " m hits "
                                      << (hit.collider ? hit.collider->object().name : "");
            }
            // Moved on only after both heights, so both sweeps test the same leg.
            from = r.point(i);
        }
    }
};

TEST_F(LevelWalks, FromEachStartPointToTheBoardingZone) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        openFullScene(level);
        runUntil(1);
        // In level 3 the first vehicle to board is Car1; the second car has its own test below.
        expectWalkable(level == 3 ? "Car1" : "Truck");
    }
}

TEST_F(LevelWalks, FromLevelThreesSecondStartToTheSecondCar) {
    openFullScene(3);
    runUntil(1);
    obj("Car2").setActive(true);
    moveTo("Driver", "Level3DriverPos");
    // Switched off so that the sweep from his own position does not hit his collider.
    obj("Driver").setActive(false);
    tick();
    // Set down on the far side: the straight line runs through the car.
    Vec3 from = obj("Driver").position() + Vec3{0, 0.3f, 0}, to = obj("Car2/EnterZone").position();
    RaycastHit hit;
    // Makes sure the car really stands between start and zone; without that, a clear route would
    // not show that the walk goes round it.
    ASSERT_TRUE(Physics::sphereCast(from, 0.4f, (to - from) / distance(from, to),
                                    distance(from, to), Physics::kAllLayers, hit));
    // Compares addresses, so it must be this very object and not another of the same name.
    EXPECT_EQ(&hit.collider->object(), &obj("Car2"));
    obj("Driver").setActive(true);
    expectWalkable("Car2");
}

} // namespace
} // namespace lh::test
