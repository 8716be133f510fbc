// Game frames next to raw Bullet doing the same physics. The game side is the real level 7 of
// 3rd_Scene played by the autopilot in frames of 1/60 s, through the engine and its components,
// optionally with a field of resting props, in one phase of the run: the intro, the driver's walk
// to the truck, the drive or the truck parked. The raw side is a bare btDiscreteDynamicsWorld
// holding copies of the same bodies (same shapes, masses, poses, sleep states, collision groups
// and pair filter), stepped at the same rate with the same wheel model, the same wheel rays and
// the same ray filtering; it copies the truck's wheel inputs from the game each frame, and on foot
// the driver's velocity and his ground queries. It is copied again from the game every few
// seconds, so the two keep doing the same work as the run goes on.

#include "app/Autopilot.h"
#include "app/GameTypes.h"
#include "bench/AllocCounter.h"
#include "bench/RawBulletWorld.h"
#include "character/ThirdPersonController.h"
#include "game_flow/MenuUI__Managar.h"
#include "level_play/Truck_Loader.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"
#include "platform/vehicle_package/VehicleController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace lh {
namespace {

using namespace physics;
using rawbullet::kFrame;
using rawbullet::RawWorld;
constexpr int kRecopyFrames = 300; // the raw world is copied from the game again every 5 s

enum class Phase { Intro, Walk, Drive, Parked };

// The headless game on level 7 with its autopilot, plus `props` boxes resting on a floor of
// their own away from the roads.
class GameRun {
  public:
    explicit GameRun(int props, Phase phase = Phase::Drive) : props_(props), phase_(phase) {
        registerAllTypes();
        store_ = (std::filesystem::temp_directory_path() /
                  ("lh-physics-bench-" + std::to_string(getpid()) + ".db"))
                     .string();
        lib_ = std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir());
        restart();
    }
    ~GameRun() {
        engine_.reset();
        Settings::use(nullptr);
        std::filesystem::remove(store_);
    }

    // Loads the level again and plays into its phase: a second into the intro, a second into the
    // walk, until the truck is on its way, or until it stands still after that.
    void restart() {
        engine_.reset();
        Settings::use(nullptr);
        std::filesystem::remove(store_);
        Settings::use(std::make_shared<SettingsStore>(store_));
        MenuUI__Managar::level_No = 7;
        MenuUI__Managar::Mode_No = 1;
        autopilot_ = Autopilot(MenuUI__Managar::level_No);
        engine_ = bootstrap(lib_);
        input_ = engine_->servers().input;
        engine_->loadSceneNow("3rd_Scene");
        addProps();
        truck_ = nullptr;
        // The on-foot camera shows for the intro's first frame: the walk comes after the intro.
        bool intro = false;
        for (int i = 0;
             phase_ == Phase::Walk && i < 60 * 60 && !(intro && phaseNow() == Phase::Walk); ++i) {
            intro = intro || phaseNow() == Phase::Intro;
            if (!frame()) break;
        }
        for (int i = 0;
             phase_ >= Phase::Drive && i < 60 * 60 && (!truck_ || std::fabs(truck_->speed) < 4);
             ++i) {
            if (!frame()) break;
            truck_ = engine_->findObjectOfType<VehicleController>();
        }
        if (phase_ == Phase::Parked) {
            autopilot_.cruiseSpeed = 0;
            for (int i = 0; i < 60 * 10; ++i)
                frame();
        }
        for (int i = 0; i < 60; ++i) // past the first frames of every list and pair
            frame();
    }

    // One frame; false once the autopilot is done with the level.
    bool frame() {
        if (autopilot_.step(*engine_, *input_) != Autopilot::Result::Playing) return false;
        engine_->tick(kFrame);
        return true;
    }

    // Where the run is: on foot behind the intro's cover, on foot walking, or aboard.
    static Phase phaseNow() {
        const Truck_Loader* reg = Truck_Loader::Instance.get();
        auto shown = [](const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); };
        if (!reg || !shown(reg->Driver_Men)) return Phase::Drive;
        return shown(reg->Camera_Controller) ? Phase::Walk : Phase::Intro;
    }
    // Still in the phase it measures (the drive and the parked truck run to the level's end).
    bool inPhase() const { return phase_ >= Phase::Drive || phaseNow() == phase_; }
    // The driver's body while on foot, for the raw world to walk the same way.
    Rigidbody* walker() const {
        auto* c = engine_->findObjectOfType<ThirdPersonController>();
        return c && c->object().activeInHierarchy() ? c->object().getComponent<Rigidbody>()
                                                    : nullptr;
    }

    bool driving() const { return truck_ && std::fabs(truck_->speed) > 2; }
    float speed() const { return truck_ ? truck_->speed : 0; }
    PhysicsServer& server() { return PhysicsModule::current().server(); }
    WorldId world() { return PhysicsModule::current().world(); }

  private:
    void addProps() {
        if (props_ == 0) return;
        constexpr float kSpacing = 1.5f;
        const int side = int(std::ceil(std::sqrt(float(props_))));
        const Vec3 corner{3000, 0, 3000};
        SceneObject& floor = engine_->createObject("PropFloor");
        floor.setPosition(corner + Vec3{side * kSpacing / 2, -0.5f, side * kSpacing / 2});
        floor.addComponent<Collider>()->size = {side * kSpacing + 4, 1, side * kSpacing + 4};
        for (int i = 0; i < props_; ++i) {
            SceneObject& p = engine_->createObject("Prop");
            p.setPosition(corner + Vec3{float(i % side) * kSpacing + 1, 0.5f,
                                        float(i / side) * kSpacing + 1});
            auto* rb = p.addComponent<Rigidbody>();
            rb->mass = 40;
            rb->sleeping = true; // at rest on the floor
            p.addComponent<Collider>();
        }
    }

    int props_;
    Phase phase_;
    std::string store_;
    std::shared_ptr<SceneLibrary> lib_;
    std::unique_ptr<Engine> engine_;
    Input* input_ = nullptr;
    Autopilot autopilot_{7};
    VehicleController* truck_ = nullptr;
};

std::unique_ptr<RawWorld> copyOf(GameRun& game) {
    auto raw = std::make_unique<RawWorld>(game.server(), game.server().bulletWorld(game.world()),
                                          WorldDesc{});
    if (Rigidbody* w = game.walker(); w && w->id()) raw->follow(w->id());
    return raw;
}

// Game frames and raw frames in one loop, so machine noise hits both alike. Reports the CPU time of
// each per frame, their ratio and the game's heap allocations.
void gameAgainstRaw(benchmark::State& state, int props, Phase phase) {
    GameRun game(props, phase);
    if (phase == Phase::Drive && !game.driving()) {
        state.SkipWithError("the truck is not driving after the warm-up");
        return;
    }
    if (!game.inPhase()) {
        state.SkipWithError("the run is not in the phase after the warm-up");
        return;
    }
    std::unique_ptr<RawWorld> raw = copyOf(game);
    if (std::getenv("LH_BENCH_DEBUG")) {
        auto count = [](const btDiscreteDynamicsWorld& w) {
            int active = 0, bodies = 0;
            for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
                const btCollisionObject* o = w.getCollisionObjectArray()[i];
                if (btRigidBody::upcast(o) && !o->isStaticObject()) {
                    ++bodies;
                    active += o->isActive();
                }
            }
            std::fprintf(stderr, "objects %d, movable bodies %d, active %d, pairs %d\n",
                         w.getNumCollisionObjects(), bodies, active,
                         w.getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs());
        };
        count(game.server().bulletWorld(game.world()));
        count(raw->bullet());
    }
    double gameTime = 0, rawTime = 0;
    long frames = 0, allocs = 0, allocating = 0;
    int sinceCopy = 0;
    for (auto _ : state) {
        long a0 = allocCount();
        double t0 = rawbullet::threadSeconds();
        bool playing = game.frame();
        double t1 = rawbullet::threadSeconds();
        long made = allocCount() - a0;
        allocs += made;
        allocating += made > 0;
        raw->frame();
        double t2 = rawbullet::threadSeconds();
        gameTime += t1 - t0;
        rawTime += t2 - t1;
        ++frames;
        if (!playing || !game.inPhase() || ++sinceCopy == kRecopyFrames) {
            state.PauseTiming();
            if (!playing || !game.inPhase()) game.restart();
            raw = copyOf(game);
            sinceCopy = 0;
            state.ResumeTiming();
        }
    }
    double n = double(std::max(frames, 1L));
    rawbullet::reportAgainstRaw(state, gameTime, rawTime, frames);
    state.counters["allocs_per_frame"] = double(allocs) / n;
    // Frames that allocate at all: those where a game event starts a routine or shows an object.
    state.counters["allocating_frames_pct"] = 100 * double(allocating) / n;
}

void BM_Level7Intro_GameOverRaw(benchmark::State& state) {
    gameAgainstRaw(state, int(state.range(0)), Phase::Intro);
}
void BM_Level7Walk_GameOverRaw(benchmark::State& state) {
    gameAgainstRaw(state, int(state.range(0)), Phase::Walk);
}
void BM_Level7Driving_GameOverRaw(benchmark::State& state) {
    gameAgainstRaw(state, int(state.range(0)), Phase::Drive);
}
void BM_Level7Parked_GameOverRaw(benchmark::State& state) {
    gameAgainstRaw(state, int(state.range(0)), Phase::Parked);
}

} // namespace
} // namespace lh

BENCHMARK(lh::BM_Level7Intro_GameOverRaw)
    ->ArgName("props")
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);
BENCHMARK(lh::BM_Level7Walk_GameOverRaw)
    ->ArgName("props")
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);
BENCHMARK(lh::BM_Level7Driving_GameOverRaw)
    ->ArgName("props")
    ->Arg(0)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2);
BENCHMARK(lh::BM_Level7Parked_GameOverRaw)
    ->ArgName("props")
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1);
