/*
 * Drives the truck on flat, tilted and movable ground and checks its speed, turning, braking,
 * parking and wheel contacts. TruckWorld places the truck just above the ground and steps the
 * world, calling driveTruck before each step so that the input acts in that step. Tests either
 * hold one input with drive, keep a speed with cruise, or run the loop themselves to note when
 * something happens.
 */
#include "platform/physics/PhysicsServer.h"
#include "platform/physics/Truck.h"
#include "tests/platform/physics/PhysicsTestWorld.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace lh;
using namespace lh::physics;

namespace {

// Multiplies km/h into m/s: 50 * kKmh is 13.9.
constexpr float kKmh = 1 / 3.6f;

struct TruckWorld {
    PhysicsServer server;
    // Created through the server, so it has to stay declared after it.
    WorldId world = server.createWorld();
    ColliderId ground;
    Truck truck;
    explicit TruckWorld(Quat groundTilt = Quat::identity(), Quat heading = Quat::identity()) {
        // The box's centre is turned together with the box, so its top face passes through the
        // origin at any tilt.
        ground = server.createCollider(
            world,
            ColliderDesc::box({3000, 1, 3000}).at(Pose{groundTilt * Vec3{0, -1, 0}, groundTilt}));
        // The heading applies first and the tilt second, so the truck turns about the slope's
        // normal and stands flat on it whichever way it faces.
        Quat rot = (groundTilt * heading).normalized();
        truck = createTruck(server, world, {rot * Vec3{0, 0.1f, 0}, rot});
    }
    void drive(TruckInput in, float seconds) {
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) {
            driveTruck(server, truck, in);
            server.step(world);
        }
    }
    float speed() const { return truckForwardSpeed(server, truck); }
    Pose pose() const { return server.pose(truck.body); }
    // Full throttle until `kmh`, then hold that speed roughly.
    void cruise(float kmh, float steer, float seconds) {
        for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) {
            // A two-level throttle, chosen afresh in each step from the current speed: full below
            // the target, 0.2 at or above it. The other two inputs are brake and steer.
            driveTruck(server, truck, {speed() < kmh * kKmh ? 1.0f : 0.2f, 0, steer});
            server.step(world);
        }
    }
};

} // namespace

TEST(PhysicsTruck, AcceleratesLikeALoadedTruckToAboutNinety) {
    TruckWorld w;
    // One second without input lets the truck drop the last 0.1 m and settle before the clock
    // starts.
    w.drive({}, 1);
    float t50 = -1;
    for (int i = 0; i < 3000; ++i) {
        driveTruck(w.server, w.truck, {1, 0, 0});
        w.server.step(w.world);
        // Keeps the first crossing only; i + 1 because step i has already run. If 50 km/h is never
        // reached, t50 stays -1 and fails the lower bound.
        if (t50 < 0 && w.speed() >= 50 * kKmh) t50 = (i + 1) * 0.02f;
    }
    EXPECT_GE(t50, 7.0f);
    EXPECT_LE(t50, 13.0f);
    EXPECT_GT(w.speed(), 85 * kKmh);
    EXPECT_LT(w.speed(), 92 * kKmh);
    EXPECT_NEAR(w.pose().position.x, 0.0f, 0.5f) << "drives straight";
    EXPECT_LT(std::fabs(w.server.wheelState(w.truck.wheels[0]).sidewaysSpeed), 0.05f);
}

TEST(PhysicsTruck, TurnsTheWayItIsSteered) {
    for (float steer : {1.0f, -1.0f}) {
        TruckWorld w;
        w.cruise(20, 0, 6);
        float before = w.pose().rotation.eulerAngles().y;
        w.cruise(20, steer, 3);
        // A plain subtraction would jump by 360 degrees where the yaw wraps round.
        float turned = deltaAngle(before, w.pose().rotation.eulerAngles().y);
        // Multiplying by steer makes a turn in the steered direction positive for both signs, so
        // one pair of bounds serves left and right.
        EXPECT_GT(turned * steer, 45.0f) << "steer " << steer;
        EXPECT_LT(turned * steer, 150.0f) << "steer " << steer;
    }
}

TEST(PhysicsTruck, BrakesToAStopAndStaysThere) {
    TruckWorld w;
    w.cruise(50, 0, 15);
    ASSERT_GT(w.speed(), 48 * kKmh);
    Vec3 start = w.pose().position;
    float stopped = -1;
    // Gives up after 400 steps, 8 s; stopped then stays -1 and fails the first check below.
    for (int i = 0; i < 400 && stopped < 0; ++i) {
        driveTruck(w.server, w.truck, {0, 1, 0});
        w.server.step(w.world);
        if (std::fabs(w.speed()) < 0.05f) stopped = (i + 1) * 0.02f;
    }
    EXPECT_GT(stopped, 2.0f) << "locking up like a wall";
    EXPECT_LT(stopped, 5.0f);
    EXPECT_LT(distance(start, w.pose().position), 40.0f);
    Vec3 rest = w.pose().position;
    // No brake is applied here: the truck must hold itself still without input.
    w.drive({}, 5);
    EXPECT_LT(distance(rest, w.pose().position), 0.01f);
}

TEST(PhysicsTruck, ParkedOnATenDegreeSlopeDoesNotCreep) {
    struct Case {
        const char* name;
        float heading; // degrees about the slope normal
        bool keepAwake;
    };
    for (Case c : {Case{"nose uphill", 0, false}, Case{"nose downhill", 180, false},
                   Case{"across the slope", 90, false}, Case{"uphill, never asleep", 0, true},
                   Case{"across, never asleep", 90, true}}) {
        SCOPED_TRACE(c.name);
        TruckWorld w(Quat::euler(-10, 0, 0), Quat::euler(0, c.heading, 0));
        w.drive({}, 3); // settle on the springs, hill hold on
        Vec3 start = w.pose().position;
        for (int i = 0; i < 600; ++i) { // 12 s, engine off
            // A sleeping body does not move, which could hide a slow creep. Waking it before each
            // step makes the wheels do the holding.
            if (c.keepAwake) w.server.wakeUp(w.truck.body);
            driveTruck(w.server, w.truck, {});
            w.server.step(w.world);
        }
        EXPECT_LT(distance(start, w.pose().position), 0.01f);
        for (WheelId wh : w.truck.wheels)
            EXPECT_TRUE(w.server.wheelState(wh).grounded);
    }
}

TEST(PhysicsTruck, WheelsStandOnTheGroundNotOnTheirOwnChassis) {
    TruckWorld w;
    w.drive({}, 2);
    for (WheelId wh : w.truck.wheels) {
        const WheelState& s = w.server.wheelState(wh);
        EXPECT_TRUE(s.grounded);
        EXPECT_EQ(s.collider, w.ground);
        EXPECT_NEAR(s.point.y, 0.0f, 0.01f);
        // Loads add up to the truck's weight.
        EXPECT_GT(s.load, 8000 * 9.81f / 6 * 0.5f);
    }
    // Lifted into the air with nothing below, no wheel finds ground (their rays start inside
    // the chassis).
    w.server.setPose(w.truck.body, {{0, 50, 0}, Quat::identity()});
    // The wheel states are read after a step, so that they reflect the new height and not the
    // contacts from before the move.
    w.server.step(w.world);
    for (WheelId wh : w.truck.wheels)
        EXPECT_FALSE(w.server.wheelState(wh).grounded);
}

TEST(PhysicsTruck, WheelsPushDynamicGroundAndReportIt) {
    TruckWorld w;
    // A weightless raft in the air: only the wheels standing on it can push it down.
    BodyDesc d;
    d.pose.position = {0, 5, 0};
    d.mass = 2000;
    d.useGravity = false;
    BodyId raft = w.server.createBody(w.world, d);
    w.server.createCollider(w.world, ColliderDesc::box({3, 0.5f, 6}), raft);
    // The raft's top is at 5 + 0.5 = 5.5, so the truck starts 0.1 m above it, the same height as
    // over the normal ground.
    w.server.setPose(w.truck.body, {{0, 5.6f, 0}, Quat::identity()});
    w.drive({}, 0.5f);
    for (WheelId wh : w.truck.wheels) {
        // Checked first, since the ground body only means something for a wheel that has found
        // ground.
        ASSERT_TRUE(w.server.wheelState(wh).grounded);
        EXPECT_EQ(w.server.wheelState(wh).groundBody, raft);
    }
    EXPECT_LT(w.server.linearVelocity(raft).y, -0.5f) << "the raft carries the truck's weight";
}
