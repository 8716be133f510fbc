#include <gtest/gtest.h>

#include <cmath>

#include "level_play/DrivingRoute.h"
#include "level_play/GameplayScene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace lh::test {
namespace {

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// Where a point lies along a line of points: the distance along it of the nearest point and
// how far off it is, both horizontal.
struct Station {
    float along = 0, off = INFINITY;
};

Station stationOf(const std::vector<Vec3>& pts, Vec3 p) {
    Station best;
    float walked = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec3 a = flat(pts[i]), d = flat(pts[i + 1]) - a;
        float len = d.magnitude();
        float t = len > 0 ? clamp01(dot(flat(p) - a, d) / (len * len)) : 0;
        float off = distance(a + d * t, flat(p));
        if (off < best.off) best = {walked + t * len, off};
        walked += len;
    }
    return best;
}

// Every level of the gameplay scene, as a driver meets it: a road from the truck's start point
// past the loading bay to the delivery point, on ground, clear of everything solid for a truck
// in either lane, with grades and bends a loaded truck takes.
class LevelLayout : public GameplayScene {
  protected:
    const std::vector<Vec3>& route(int level) {
        return comp<DrivingRoute>("Levels/Level" + std::to_string(level) + "/Route/Waypoints")
            .points;
    }
    // The ground under a point: the height a ray from above finds.
    bool groundAt(Vec3 p, float& y) {
        RaycastHit hit;
        if (!Physics::raycast(p + Vec3{0, 30, 0}, {0, -1, 0}, 60, Physics::kAllLayers, hit))
            return false;
        y = hit.point.y;
        return true;
    }
};

TEST_F(LevelLayout, EveryLevelIsARoadFromTheStartPastTheBayToTheDelivery) {
    float previous = 0;
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        openFullScene(level);
        runUntil(1);
        const std::string n = std::to_string(level), area = "Levels/Level" + n;
        const std::vector<Vec3>& pts = route(level);
        ASSERT_GE(pts.size(), 10u);

        // Nothing of the run stands in the way of the queries below.
        std::string vehicle = level == 3 ? "Car1" : "StartPoints/Truck" + n;
        Vec3 vehicleAt = obj(vehicle).position();
        obj("Truck").setActive(false);
        obj("Driver").setActive(false);
        obj("Car1").setActive(false);
        tick();

        // The vehicle starts on the road or its verge; it and the driver on the ground.
        Station start = stationOf(pts, vehicleAt);
        EXPECT_LT(start.off, 7) << "the vehicle starts on the road";
        for (const std::string& p :
             {std::string("StartPoints/Truck") + n, "StartPoints/Driver" + n}) {
            float y;
            ASSERT_TRUE(groundAt(obj(p).position(), y)) << p;
            EXPECT_NEAR(obj(p).position().y, y, 0.25) << p << " stands on the ground";
        }

        // The bay and then the delivery point lie on the road, turned along it.
        Station bay = stationOf(pts, obj(area + "/Parking1").position());
        Station delivery = stationOf(pts, obj(area + "/Delivery").position());
        EXPECT_LT(bay.off, 1);
        EXPECT_LT(delivery.off, 1);
        EXPECT_LT(start.along, bay.along);
        EXPECT_LT(bay.along + 100, delivery.along) << "the delivery comes after the bay";
        for (const std::string& t : {area + "/Parking1", area + "/Delivery"}) {
            Station s = stationOf(pts, obj(t).position());
            size_t i = 0;
            for (float walked = 0; i + 2 < pts.size(); ++i) {
                walked += distance(flat(pts[i]), flat(pts[i + 1]));
                if (walked >= s.along) break;
            }
            Vec3 along = flat(pts[i + 1] - pts[i]).normalized();
            EXPECT_GT(dot(along, flat(obj(t).forward())), 0.98f)
                << t << " is turned along the road";
        }
        // Targets of the map marker: the bay first, the delivery after it.
        float length = delivery.along - start.along;
        if (level == 1) {
            EXPECT_NEAR(length, 420, 80);
        }
        if (level == 10) {
            EXPECT_GE(length, 2000);
        }
        EXPECT_GT(length, previous) << "each level is longer than the one before";
        previous = length;

        // Drivable: gentle grades, bends a six-wheeler takes, and every point on the ground.
        for (size_t i = 1; i + 1 < pts.size(); ++i) {
            Vec3 u = pts[i] - pts[i - 1], v = pts[i + 1] - pts[i];
            float run = flat(u).magnitude();
            ASSERT_GT(run, 0.5f) << i;
            EXPECT_LT(std::fabs(u.y) / run, 0.08f) << "grade at point " << i;
            float turn = std::acos(clamp(dot(flat(u).normalized(), flat(v).normalized()), -1, 1));
            if (turn > 1e-3f) {
                EXPECT_GT(0.5f * (run + flat(v).magnitude()) / turn, 25) << "bend at point " << i;
            }
            for (float across : {-3.0f, 0.0f, 3.0f}) {
                Vec3 side = Vec3{v.z, 0, -v.x}.normalized() * across;
                float y;
                ASSERT_TRUE(groundAt(pts[i] + side, y)) << i;
                EXPECT_NEAR(y, pts[i].y, 0.2) << "road surface at point " << i << ", " << across;
            }
        }

        // The direction arrows float over the road ahead of the start, in order.
        float last = start.along;
        for (int i = 0; i < 10; ++i) {
            std::string arrow = "DirectionArrows/Arrow" + std::to_string(i);
            Station s = stationOf(pts, obj(arrow).position());
            EXPECT_LT(s.off, 0.5f) << arrow;
            EXPECT_GT(s.along, last) << arrow;
            last = s.along;
            float y;
            ASSERT_TRUE(groundAt(obj(arrow).position() + Vec3{0, -2, 0}, y)) << arrow;
            EXPECT_NEAR(obj(arrow).position().y - y, 3, 0.3f) << arrow;
        }

        // Reachable: a truck-wide sphere swept along each lane touches nothing solid.
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec3 d = pts[i + 1] - pts[i];
            Vec3 side = Vec3{d.z, 0, -d.x}.normalized();
            for (float lane : {-2.2f, 2.2f}) {
                Vec3 a = pts[i] + side * lane + Vec3{0, 1.8f, 0};
                RaycastHit hit;
                bool blocked =
                    Physics::sphereCast(a, 1.4f, d, d.magnitude(), Physics::kAllLayers, hit);
                EXPECT_FALSE(blocked) << "leg " << i << " in lane " << lane << " hits "
                                      << (hit.collider ? hit.collider->object().name : "");
            }
        }
    }
}

} // namespace
} // namespace lh::test
