/*
 * Sets the truck on a fixed floor, in empty air and on a free-floating raft, and checks what its
 * wheels report in each place. The tests step the scene before reading results, then compare the
 * WheelCollider fields with the state that the physics server keeps under the same wheel id.
 */
#include <gtest/gtest.h>

#include "platform/physics/PhysicsModule.h"
#include "platform/physics/WheelCollider.h"
#include "tests/platform/physics/scene/PhysicsScene.h"

namespace lh::test {
namespace {

// The game's truck on a floor, and a weightless raft high above it.
const char* kTruckAndRaft = R"({"objects": [
  {"name": "Ground", "layer": "Terrain", "position": [0, -0.5, 0],
   "components": [{"type": "Collider", "size": [400, 1, 400]}]},
  {"name": "Raft", "position": [0, 5, 0], "components": [
    {"type": "Rigidbody", "mass": 2000, "useGravity": false},
    {"type": "Collider", "size": [6, 1, 12]}]},
  {"template": "Truck6x6", "name": "Truck", "position": [30, 0.1, 0]}
]})";

std::vector<WheelCollider*> wheels(PhysicsScene& s) {
    return s.obj("Truck").getComponentsInChildren<WheelCollider>();
}

TEST(PhysicsWheels, StandOnTheGroundNotOnTheirOwnChassis) {
    PhysicsScene s(kTruckAndRaft);
    s.run(2);
    physics::PhysicsServer& server = PhysicsModule::current().server();
    ASSERT_EQ(wheels(s).size(), 6u);
    for (WheelCollider* w : wheels(s)) {
        const physics::WheelState& st = server.wheelState(w->id());
        EXPECT_TRUE(w->isGrounded);
        EXPECT_EQ(st.collider, s.get<Collider>("Ground").id());
        EXPECT_NEAR(st.point.y, 0.0f, 0.01f);
        // An even sixth of 8000 * 9.81 is 13080, so each wheel must carry more than 6540. Half the
        // even share leaves room for axles that are loaded unequally.
        EXPECT_GT(w->load, 8000 * 9.81f / 6 * 0.5f) << "the loads carry the truck's weight";
    }
    // Lifted with nothing below, no wheel finds ground (their rays start inside the chassis).
    s.obj("Truck").setPosition({30, 50, 0});
    s.run(kStep);
    for (WheelCollider* w : wheels(s))
        EXPECT_FALSE(w->isGrounded);
}

TEST(PhysicsWheels, PushTheBodyTheyStandOnAndReportIt) {
    PhysicsScene s(kTruckAndRaft);
    s.run(kStep);
    // The raft's centre is at 5 and it is 1 high, so its top is at 5.5. The truck starts 0.1 above
    // that, as it does over the floor.
    s.obj("Truck").setPosition({0, 5.6f, 0});
    s.run(0.5f);
    physics::PhysicsServer& server = PhysicsModule::current().server();
    for (WheelCollider* w : wheels(s)) {
        ASSERT_TRUE(w->isGrounded);
        EXPECT_EQ(server.wheelState(w->id()).groundBody, s.get<Rigidbody>("Raft").id());
    }
    // The raft has no gravity of its own, so a downward speed cannot come from falling.
    EXPECT_LT(s.get<Rigidbody>("Raft").velocity.y, -0.5f) << "only the wheels push it down";
}

} // namespace
} // namespace lh::test
