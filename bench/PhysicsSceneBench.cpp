// One frame with one physics step of a gameplay-sized scene built from components: 200 static
// boxes (ground tiles and walls), the Truck6x6 template circling under its VehicleController,
// ten loose props at rest. Also counts heap allocations per steady-state frame, and compares
// the frame with raw Bullet stepping copies of the same bodies (bench/RawBulletWorld.h).

#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "bench/RawBulletWorld.h"
#include "platform/Bootstrap.h"
#include "platform/PlatformTypes.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {
namespace {

constexpr int kTiles = 14; // 14 x 14 tiles of 10 m and 4 walls: 200 static boxes
constexpr float kTile = 10;
constexpr float kStep = 0.02f; // a frame of exactly one physics step
constexpr int kWarmupFrames = 300;

void staticBox(Engine& e, Vec3 center, Vec3 size) {
    SceneObject& o = e.createObject("Box");
    o.setPosition(center);
    o.addComponent<Collider>()->size = size;
}

struct ComponentScene {
    std::unique_ptr<Engine> booted =
        bootstrap(std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir()));
    Engine& engine = *booted;
    Input& input = Input::current();
    VehicleController* truck = nullptr;

    ComponentScene() {
        registerPlatformTypes();
        float origin = -kTiles * kTile / 2 + kTile / 2;
        for (int i = 0; i < kTiles; ++i)
            for (int j = 0; j < kTiles; ++j)
                staticBox(engine, {origin + i * kTile, -0.5f, origin + j * kTile}, {10, 1, 10});
        float edge = kTiles * kTile / 2;
        staticBox(engine, {edge, 1, 0}, {1, 2, 2 * edge});
        staticBox(engine, {-edge, 1, 0}, {1, 2, 2 * edge});
        staticBox(engine, {0, 1, edge}, {2 * edge, 2, 1});
        staticBox(engine, {0, 1, -edge}, {2 * edge, 2, 1});
        for (int i = 0; i < 10; ++i) {
            SceneObject& p = engine.createObject("Prop");
            p.setPosition({30 + float(i) * 2, 0.5f, 30});
            p.addComponent<Rigidbody>()->mass = 40;
            p.addComponent<Collider>();
        }
        SceneObject* t =
            engine.instantiate(TemplateRef{"Truck6x6"}, {0, 0.1f, 0}, Quat::identity());
        truck = t ? t->getComponent<VehicleController>() : nullptr;
        if (!truck) return;
        truck->StartEngine();
        input.setValue("Horizontal", 0.4f);
        for (int i = 0; i < kWarmupFrames; ++i)
            frame();
    }
    void frame() {
        input.setValue("Vertical", truck->speed < 8 ? 0.6f : 0.1f);
        engine.tick(kStep);
    }
};

void BM_PhysicsSceneFrame_Components(benchmark::State& state) {
    ComponentScene scene;
    if (!scene.truck || scene.truck->speed < 4) {
        state.SkipWithError("the truck is not driving after warm-up");
        return;
    }
    countAllocationsPerStep(state, "allocs_per_step", [&] { scene.frame(); });
    state.counters["truck_kmh"] = double(scene.truck->speedKmh());
}
BENCHMARK(BM_PhysicsSceneFrame_Components);

// The same frames next to raw Bullet, in one loop so machine noise hits both alike.
void BM_PhysicsSceneFrame_ComponentsOverRaw(benchmark::State& state) {
    ComponentScene scene;
    if (!scene.truck || scene.truck->speed < 4) {
        state.SkipWithError("the truck is not driving after warm-up");
        return;
    }
    auto copy = [] {
        PhysicsModule& m = PhysicsModule::current();
        return std::make_unique<rawbullet::RawWorld>(m.server(), m.server().bulletWorld(m.world()),
                                                     physics::WorldDesc{});
    };
    auto raw = copy();
    double ours = 0, theirs = 0;
    int sinceCopy = 0;
    long frames = 0;
    for (auto _ : state) {
        double t0 = rawbullet::threadSeconds();
        scene.frame();
        double t1 = rawbullet::threadSeconds();
        raw->step(kStep);
        double t2 = rawbullet::threadSeconds();
        ours += t1 - t0;
        theirs += t2 - t1;
        ++frames;
        if (++sinceCopy == 300) { // the raw truck drives blind: copy it back on course
            state.PauseTiming();
            raw = copy();
            sinceCopy = 0;
            state.ResumeTiming();
        }
    }
    rawbullet::reportAgainstRaw(state, ours, theirs, frames);
}
BENCHMARK(BM_PhysicsSceneFrame_ComponentsOverRaw)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lh
