// One physics step of a gameplay-sized scene (200 static boxes, a six-wheel truck circling, ten
// loose props) through the physics server, next to raw Bullet stepping the same bodies with its
// own raycast vehicle. Also counts heap allocations per steady-state step.

#include "bench/AllocCounter.h"
#include "platform/physics/PhysicsServer.h"
#include "platform/physics/Truck.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace lh;
using namespace lh::physics;

namespace {

constexpr int kTiles = 14;        // 14 x 14 ground tiles of 10 m, plus 4 walls = 200 static boxes
constexpr float kTile = 10;       // m
constexpr int kWarmupSteps = 300; // truck up to speed, props asleep
constexpr float kStep = 0.02f;
// Raw Bullet runs the same substeps as the server's default.
const int kSubsteps = int(std::ceil(kStep / WorldDesc{}.maxSubstep - 1e-3f));

struct StaticBox {
    Vec3 center, half;
};

std::vector<StaticBox> staticBoxes() {
    std::vector<StaticBox> out;
    float origin = -kTiles * kTile / 2 + kTile / 2;
    for (int i = 0; i < kTiles; ++i)
        for (int j = 0; j < kTiles; ++j)
            out.push_back({{origin + i * kTile, -0.5f, origin + j * kTile}, {5, 0.5f, 5}});
    float edge = kTiles * kTile / 2;
    out.push_back({{edge, 1, 0}, {0.5f, 1, edge}});
    out.push_back({{-edge, 1, 0}, {0.5f, 1, edge}});
    out.push_back({{0, 1, edge}, {edge, 1, 0.5f}});
    out.push_back({{0, 1, -edge}, {edge, 1, 0.5f}});
    return out;
}

Vec3 propPosition(int i) {
    return {30 + float(i) * 2, 0.5f, 30};
}

// The server's scene.
struct OurScene {
    PhysicsServer server;
    WorldId world = server.createWorld();
    Truck truck;
    OurScene() {
        for (const StaticBox& b : staticBoxes())
            server.createCollider(world, ColliderDesc::box(b.half).at(b.center));
        for (int i = 0; i < 10; ++i) {
            BodyDesc d;
            d.pose.position = propPosition(i);
            d.mass = 40;
            BodyId p = server.createBody(world, d);
            server.createCollider(world, ColliderDesc::box({0.5f, 0.5f, 0.5f}), p);
        }
        truck = createTruck(server, world, {{0, 0.1f, 0}, Quat::identity()});
        for (int i = 0; i < kWarmupSteps; ++i)
            step();
    }
    void step() {
        float v = truckForwardSpeed(server, truck);
        driveTruck(server, truck, {v < 8 ? 0.6f : 0.1f, 0, 0.4f});
        server.step(world);
    }
};

// The same bodies built and stepped directly with Bullet.
struct RawScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btCompoundShape chassisShape{false, 0};
    btRigidBody* chassis = nullptr;
    btDefaultVehicleRaycaster raycaster{&world};
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btRaycastVehicle> vehicle;

    btRigidBody* add(btCollisionShape* shape, float mass, const btTransform& t) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = t;
        info.m_linearSleepingThreshold = 0.05f;
        info.m_angularSleepingThreshold = 0.05f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    btBoxShape* box(Vec3 h) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z)));
        return static_cast<btBoxShape*>(shapes.back().get());
    }

    RawScene() {
        world.setForceUpdateAllAabbs(false);
        for (const StaticBox& b : staticBoxes())
            add(box(b.half), 0,
                btTransform(btQuaternion::getIdentity(), {b.center.x, b.center.y, b.center.z}));
        for (int i = 0; i < 10; ++i) {
            Vec3 p = propPosition(i);
            add(box({0.5f, 0.5f, 0.5f}), 40,
                btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        }
        TruckSettings s;
        auto local = [&](Vec3 c) {
            return btTransform(btQuaternion::getIdentity(),
                               btVector3(c.x, c.y, c.z) -
                                   btVector3(s.centerOfMass.x, s.centerOfMass.y, s.centerOfMass.z));
        };
        chassisShape.addChildShape(local(s.chassisCenter), box(s.chassisHalfExtents));
        chassisShape.addChildShape(local(s.cabCenter), box(s.cabHalfExtents));
        chassis = add(&chassisShape, s.mass,
                      btTransform(btQuaternion::getIdentity(),
                                  {s.centerOfMass.x, s.centerOfMass.y + 0.1f, s.centerOfMass.z}));
        chassis->setActivationState(DISABLE_DEACTIVATION);
        tuning.m_suspensionStiffness = s.stiffness / s.mass;
        tuning.m_suspensionDamping = 2.3f;
        tuning.m_suspensionCompression = 4.4f;
        tuning.m_maxSuspensionForce = 1e6f;
        tuning.m_maxSuspensionTravelCm = s.suspensionTravel * 100;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, &raycaster);
        vehicle->setCoordinateSystem(0, 1, 2);
        world.addAction(vehicle.get());
        const float axles[3] = {s.frontAxleZ, s.rearAxle1Z, s.rearAxle2Z};
        for (int i = 0; i < 6; ++i) {
            float side = (i % 2 == 0) ? -1.0f : 1.0f;
            btVector3 at(side * s.trackHalfWidth - s.centerOfMass.x,
                         s.attachmentHeight - s.centerOfMass.y, axles[i / 2] - s.centerOfMass.z);
            vehicle->addWheel(at, {0, -1, 0}, {-1, 0, 0}, s.suspensionRestLength, s.wheelRadius,
                              tuning, i < 2);
        }
        for (int i = 0; i < kWarmupSteps; ++i)
            step();
    }
    void step() {
        float v = vehicle->getCurrentSpeedKmHour() / 3.6f;
        for (int i = 0; i < 6; ++i) {
            vehicle->setSteeringValue(i < 2 ? -0.4f * 0.5f : 0, i);
            vehicle->applyEngineForce(i < 2 ? 0 : (v < 8 ? 2400.0f : 400.0f), i);
        }
        world.stepSimulation(kStep, kSubsteps, kStep / kSubsteps);
    }
};

float speedOf(const OurScene& s) {
    return std::fabs(truckForwardSpeed(s.server, s.truck));
}
float speedOf(const RawScene& s) {
    return std::fabs(s.vehicle->getCurrentSpeedKmHour()) / 3.6f;
}

template <class Scene> void stepScene(benchmark::State& state) {
    Scene scene;
    // A parked or stuck truck would make the comparison meaningless.
    if (speedOf(scene) < 4) {
        state.SkipWithError("truck is not driving after warm-up");
        return;
    }
    countAllocationsPerStep(state, "allocs_per_step", [&] { scene.step(); });
}

void BM_PhysicsStep_Server(benchmark::State& state) {
    stepScene<OurScene>(state);
}
void BM_PhysicsStep_RawBullet(benchmark::State& state) {
    stepScene<RawScene>(state);
}

// Both scenes stepped alternately in one loop, so the ratio is not skewed by machine noise
// between two separate runs.
void BM_PhysicsStep_ServerOverRawRatio(benchmark::State& state) {
    OurScene ours;
    RawScene raw;
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, rawTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours.step();
        auto t1 = Clock::now();
        raw.step();
        auto t2 = Clock::now();
        oursTime += t1 - t0;
        rawTime += t2 - t1;
    }
    state.counters["ratio"] = double(oursTime.count()) / double(std::max<long>(rawTime.count(), 1));
}

} // namespace

BENCHMARK(BM_PhysicsStep_Server)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_RawBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep_ServerOverRawRatio)->Unit(benchmark::kMicrosecond);
