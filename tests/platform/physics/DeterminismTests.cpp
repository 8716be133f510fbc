#include "platform/physics/PhysicsServer.h"
#include "platform/physics/Truck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace lh;
using namespace lh::physics;

namespace {

uint64_t mix(uint64_t h, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return (h ^ bits) * 1099511628211ull;
}
uint64_t mix(uint64_t h, Vec3 v) {
    return mix(mix(mix(h, v.x), v.y), v.z);
}

// A pile of boxes, a truck driving and turning into them, a trigger: hash of every pose, velocity
// and event after 8 s.
uint64_t simulate(PhysicsServer& s, WorldId w) {
    s.createCollider(w, ColliderDesc::box({200, 1, 200}).at(Vec3{0, -1, 0}));
    s.createCollider(w, ColliderDesc::box({3, 3, 3}).at(Vec3{8, 3, 30}).trigger());
    std::vector<BodyId> bodies;
    for (int i = 0; i < 12; ++i) {
        BodyDesc d;
        d.pose = {{float(i % 3) * 1.1f + 6, 0.5f + float(i / 3) * 1.05f, 30},
                  Quat::euler(0, float(i) * 7, 0)};
        d.mass = 30;
        BodyId b = s.createBody(w, d);
        s.createCollider(w, ColliderDesc::box({0.5f, 0.5f, 0.5f}), b);
        bodies.push_back(b);
    }
    Truck truck = createTruck(s, w, {{0, 0.1f, 0}, Quat::identity()});
    bodies.push_back(truck.body);
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 400; ++i) {
        driveTruck(s, truck, {1, 0, i > 100 ? 0.3f : 0.0f});
        s.step(w);
        h = mix(h, float(s.triggerEnters(w).size() + 3 * s.collisionEnters(w).size()));
    }
    for (BodyId b : bodies) {
        Pose p = s.pose(b);
        h = mix(h, p.position);
        h = mix(mix(h, Vec3{p.rotation.x, p.rotation.y, p.rotation.z}), p.rotation.w);
        h = mix(h, s.linearVelocity(b));
        h = mix(h, s.angularVelocity(b));
    }
    return h;
}

uint64_t simulate() {
    PhysicsServer s;
    return simulate(s, s.createWorld());
}

} // namespace

TEST(PhysicsDeterminism, TwoRunsInOneProcessAreBitIdentical) {
    uint64_t a = simulate();
    uint64_t b = simulate();
    EXPECT_EQ(a, b);
}

TEST(PhysicsDeterminism, AnEmptiedWorldStepsExactlyLikeANewOne) {
    PhysicsServer s;
    WorldDesc moon;
    moon.gravity = {0, -1.6f, 0};
    WorldId w = s.createWorld(moon);
    simulate(s, w); // leaves pairs, manifolds, sleeping bodies and a grown broadphase behind
    s.resetWorld(w);
    EXPECT_EQ(s.gravity(w), (Vec3{0, -9.81f, 0}));
    EXPECT_EQ(simulate(s, w), simulate());
}

// Run by the test below in a child process (another address-space layout).
TEST(PhysicsDeterminism, ChildProcessPrintsItsHash) {
    if (!std::getenv("LH_PHYSICS_HASH_CHILD")) GTEST_SKIP() << "only run as a child process";
    std::printf("PHYSICS_HASH=%llu\n", static_cast<unsigned long long>(simulate()));
}

TEST(PhysicsDeterminism, AnotherProcessGetsTheSameResult) {
    std::string cmd = "LH_PHYSICS_HASH_CHILD=1 /proc/" + std::to_string(getpid()) +
                      "/exe --gtest_filter=PhysicsDeterminism.ChildProcessPrintsItsHash 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    char line[512];
    unsigned long long child = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, p))
        if (std::sscanf(line, "PHYSICS_HASH=%llu", &child) == 1) found = true;
    pclose(p);
    ASSERT_TRUE(found) << "child printed no hash";
    EXPECT_EQ(child, simulate());
}
