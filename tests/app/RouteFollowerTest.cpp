#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/RouteFollower.h"
#include "level_play/GameplayScene.h"

namespace lh::test {
namespace {

// A straight 100 m north, then a quarter circle of 30 m radius to the east.
std::vector<Vec3> straightThenBend() {
    std::vector<Vec3> pts;
    for (int i = 0; i <= 20; ++i)
        pts.push_back({0, 0, float(i) * 5});
    for (int i = 1; i <= 10; ++i) {
        float a = float(i) / 10 * 1.5707963f;
        pts.push_back({30 - 30 * std::cos(a), 0, 100 + 30 * std::sin(a)});
    }
    return pts;
}

// The inputs the follower gives the yard's truck standing at a pose with a speed.
class RouteFollowing : public GameplayScene {
  protected:
    DriveInputs at(Vec3 position, float yaw, float speed, RouteFollower& f) {
        SceneObject& truck = obj("Truck");
        truck.setPosition(position);
        truck.setRotation(Quat::euler(0, yaw, 0));
        VehicleController& c = controller("Truck");
        c.speed = speed;
        return f.drive(route, truck, c);
    }
    std::vector<Vec3> route = straightThenBend();
};

TEST_F(RouteFollowing, SteersBackOntoTheLineAndKeepsToASpeedTheBendAllows) {
    open(1);
    RouteFollower f;
    struct Case {
        const char* name;
        Vec3 position;
        float yaw, speed;
        float steerSign; // -1 left, 0 straight, 1 right
        float vertical;  // 1 throttle, 0 coast, < 0 brake
    };
    const Case cases[] = {
        {"on the line, slow: straight on, throttle", {0, 0, 10}, 0, 5, 0, 1},
        {"left of the line: steers right", {-3, 0, 10}, 0, 8, 1, 1},
        {"right of the line: steers left", {3, 0, 10}, 0, 8, -1, 1},
        {"at cruise on the straight: holds", {0, 0, 20}, 0, f.cruiseSpeed + 0.5f, 0, 0},
        {"fast before the bend: brakes", {0, 0, 80}, 0, 15, 0, -1},
        {"in the bend: steers right into it", {8.8f, 0, 121.2f}, 45, 7, 1, 1},
        {"at the end: slows to a crawl", {29.5f, 0, 130}, 90, 6, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.reset();
        DriveInputs in = at(c.position, c.yaw, c.speed, f);
        if (c.steerSign == 0) {
            EXPECT_NEAR(in.horizontal, 0, 0.05f);
        } else {
            EXPECT_GT(in.horizontal * c.steerSign, 0.05f);
        }
        float expected = c.vertical < 0 ? -1 : c.vertical; // any braking reads as -1
        EXPECT_EQ(in.vertical < 0 ? -1.0f : in.vertical, expected);
        EXPECT_LE(std::fabs(in.horizontal), 1);
    }
}

TEST_F(RouteFollowing, FindsItsPlaceNearTheLastOneAndAnywhereAfterAReset) {
    open(1);
    RouteFollower f;
    at({0, 0, 12}, 0, 5, f);
    EXPECT_EQ(f.segment(), 2);
    // A jump far along: the search near the last place does not reach it; a reset does.
    at({30, 0, 130}, 90, 5, f);
    EXPECT_LT(f.segment(), 20);
    f.reset();
    at({30, 0, 130}, 90, 5, f);
    EXPECT_EQ(f.segment(), int(route.size()) - 2);
}

} // namespace
} // namespace lh::test
