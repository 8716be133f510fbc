#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/vehicle_package/VehicleController.h"
#include "tests/platform/physics/scene/PhysicsScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace lh::test {
namespace {

uint64_t mix(uint64_t h, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return (h ^ bits) * 1099511628211ull;
}
uint64_t mix(uint64_t h, Vec3 v) {
    return mix(mix(mix(h, v.x), v.y), v.z);
}

// A pile of crates, the game's truck driving and turning into them, a trigger zone.
std::string pileScene() {
    std::string s = R"({"objects": [
      {"name": "Ground", "position": [0, -1, 0], "components": [
        {"type": "Collider", "size": [400, 2, 400]}]},
      {"name": "Zone", "position": [8, 3, 30], "components": [
        {"type": "Collider", "size": [6, 6, 6], "isTrigger": true},
        {"type": "PhysicsProbe", "label": "zone"}]},
      {"template": "Truck6x6", "name": "Truck", "position": [0, 0.1, 0]})";
    for (int i = 0; i < 12; ++i)
        s += R"(, {"name": "Crate)" + std::to_string(i) + R"(", "position": [)" +
             std::to_string(float(i % 3) * 1.1f + 6) + ", " +
             std::to_string(0.5f + float(i / 3) * 1.05f) + R"(, 30], "rotation": [0, )" +
             std::to_string(i * 7) + R"(, 0], "components": [
               {"type": "Rigidbody", "mass": 30}, {"type": "Collider"}]})";
    return s + "]}";
}

// Hash of every body's pose and velocity and of the hooks heard, after 8 s from the scene's start.
uint64_t simulate(PhysicsScene& s) {
    Input& in = Input::current();
    s.get<VehicleController>("Truck").StartEngine();
    in.setValue("Vertical", 1);
    in.setValue("Horizontal", 0);
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 400; ++i) {
        if (i == 100) in.setValue("Horizontal", 0.3f);
        s.run(kStep);
        h = mix(h, float(PhysicsProbe::log().size()));
    }
    in.setValue("Vertical", 0);
    in.setValue("Horizontal", 0);
    for (Rigidbody* rb : s.engine->findObjectsOfType<Rigidbody>()) {
        SceneObject& o = rb->object();
        h = mix(h, o.position());
        Quat r = o.rotation();
        h = mix(mix(h, Vec3{r.x, r.y, r.z}), r.w);
        h = mix(h, rb->velocity);
        h = mix(h, rb->angularVelocity);
    }
    return h;
}

uint64_t simulate() {
    PhysicsScene s(pileScene());
    return simulate(s);
}

TEST(PhysicsDeterminism, TwoRunsInOneProcessAreBitIdentical) {
    uint64_t a = simulate();
    uint64_t b = simulate();
    EXPECT_EQ(a, b);
}

TEST(PhysicsDeterminism, ASceneLoadedAgainPlaysExactlyLikeTheFirstTime) {
    // The world is emptied, not built anew: nothing of the first run may remain in it.
    uint64_t fresh = simulate();
    PhysicsScene s(pileScene());
    Physics::setGravity({0, -1.6f, 0}); // kept on purpose across loads
    s.run(2);
    Physics::setGravity({0, -9.81f, 0});
    simulate(s); // leaves pairs, sleeping crates and a grown broadphase behind
    s.engine->loadSceneNow("S");
    PhysicsProbe::log().clear();
    EXPECT_EQ(simulate(s), fresh);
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

} // namespace
} // namespace lh::test
