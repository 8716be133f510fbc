// The ragdoll in play. RagdollStep: one physics step (0.02 s, two substeps) of the kit
// playground with its character tumbling to the ground as a ragdoll (ragdoll:1), against the
// same with the character standing animated (ragdoll:0); the difference is one ragdoll's step.
// TenRagdollsInPlayground: whole frames of the kit playground with ten characters going limp
// at once, each running, until they lie still. Both count heap allocations per frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/GameTypes.h"
#include "bench/AllocCounter.h"
#include "bench/RawBulletWorld.h"
#include "character/AdvancedRagdollController.h"
#include "platform/Bootstrap.h"
#include "platform/core/Binding.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class RagdollRun {
  public:
    // `scene`: a scene of the build list, or a file; `extra` more characters beside the first.
    RagdollRun(const std::string& scene, int extra) {
        registerAllTypes();
        store_ = (std::filesystem::temp_directory_path() /
                  ("lh-ragdoll-bench-" + std::to_string(getpid()) + ".db"))
                     .string();
        std::filesystem::remove(store_);
        Settings::use(std::make_shared<SettingsStore>(store_));
        lib_ = std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir());
        name_ = lib_->buildIndex(scene) >= 0 ? scene : lib_->addSceneFile(scene);
        extra_ = extra;
    }
    ~RagdollRun() {
        engine_.reset();
        Settings::use(nullptr);
        std::filesystem::remove(store_);
    }

    // A fresh scene: the characters standing, every one its own ragdoll.
    bool load() {
        engine_.reset(); // the old one first: components leave the current engine's world
        engine_ = bootstrap(lib_);
        engine_->loadSceneNow(name_);
        for (int i = 0; i < extra_; ++i)
            engine_->instantiate(TemplateRef{"RagdollCharacter"}, {-6.0f + 1.5f * float(i), 0, -14},
                                 Quat::identity());
        engine_->tick(kFrame);
        engine_->tick(kFrame); // the joints are made
        rags_.clear();
        for (SceneObject* o : engine_->roots())
            collect(*o);
        return !rags_.empty();
    }
    // Every character goes limp, running forward at 4.5 m/s.
    void fall() {
        for (AdvancedRagdollController* r : rags_) {
            r->TimeToGetUp = 1000;
            r->State = RagdollState::Ragdolled;
            if (Rigidbody* b = r->rigidBody.get()) b->velocity = r->object().forward() * 4.5f;
            r->RagdollStatesController();
        }
    }
    Engine& engine() { return *engine_; }
    size_t count() const { return rags_.size(); }

  private:
    void collect(SceneObject& o) {
        if (auto* r = o.getComponent<AdvancedRagdollController>()) rags_.push_back(r);
        for (SceneObject* c : o.children())
            collect(*c);
    }
    std::string store_, name_;
    int extra_ = 0;
    std::shared_ptr<SceneLibrary> lib_;
    std::unique_ptr<Engine> engine_;
    std::vector<AdvancedRagdollController*> rags_;
};

// Runs `step` once per iteration, starting over (untimed) every `span` iterations; reports CPU
// time and heap allocations per iteration.
template <class Step, class Reset>
void measure(benchmark::State& state, int span, Step&& step, Reset&& reset, const char* unit) {
    double t = 0;
    long n = 0, allocs = 0;
    int left = span;
    for (auto _ : state) {
        long a0 = allocCount();
        double t0 = rawbullet::threadSeconds();
        step();
        t += rawbullet::threadSeconds() - t0;
        allocs += allocCount() - a0;
        ++n;
        if (--left == 0) {
            state.PauseTiming();
            reset();
            left = span;
            state.ResumeTiming();
        }
    }
    state.counters[unit] = t * 1e6 / double(std::max(n, 1L));
    state.counters["allocs_per_iteration"] = double(allocs) / double(std::max(n, 1L));
}

void BM_RagdollStep(benchmark::State& state) {
    const bool limp = state.range(0) != 0;
    RagdollRun run("Kit_Playground", 0);
    auto reset = [&] {
        run.load();
        if (limp) run.fall();
        PhysicsModule::current().fixedStep(0.02f); // the switch to simulation
        PhysicsModule::current().afterFixedStep();
    };
    reset();
    if (run.count() != 1) return state.SkipWithError("no ragdoll in the playground");
    // 1.2 s of the fall: stumbling, landing and rolling, before it lies still.
    measure(
        state, 60,
        [] {
            PhysicsModule::current().fixedStep(0.02f);
            PhysicsModule::current().afterFixedStep();
        },
        reset, "step_us");
}
BENCHMARK(BM_RagdollStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TenRagdollsInPlayground(benchmark::State& state) {
    RagdollRun run("Kit_Playground", 9);
    auto reset = [&] {
        run.load();
        run.fall();
        run.engine().tick(kFrame); // past the frame that starts them
    };
    reset();
    if (run.count() != 10) return state.SkipWithError("not ten ragdolls in the playground");
    // The first 1.5 s of the fall, while all ten tumble.
    measure(
        state, 90, [&] { run.engine().tick(kFrame); }, reset, "frame_us");
}
BENCHMARK(BM_TenRagdollsInPlayground)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lh
