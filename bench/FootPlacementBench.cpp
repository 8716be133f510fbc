// Foot placement on the kit playground's character, standing across the 30 degree ramp so that
// one foot is lower than the other: one animator step (pose, the IK hooks, the IK solver) with
// the foot-placement component on (feet:1) and off (feet:0), like with like in one run. feet:1
// less feet:0 is foot placement's cost per frame: its three sphere casts, the body lowering and
// the two leg goals it hands the solver. Each row counts heap allocations per step.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/GameTypes.h"
#include "bench/AllocCounter.h"
#include "bench/RawBulletWorld.h"
#include "character/TovFootPlacement.h"
#include "platform/Bootstrap.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_FootPlacementStep(benchmark::State& state) {
    registerAllTypes();
    std::string store = (std::filesystem::temp_directory_path() /
                         ("lh-feet-bench-" + std::to_string(getpid()) + ".db"))
                            .string();
    std::filesystem::remove(store);
    Settings::use(std::make_shared<SettingsStore>(store));
    {
        std::unique_ptr<Engine> engine =
            bootstrap(std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir()));
        engine->loadSceneNow("Kit_Playground");
        auto* feet = engine->findObjectOfType<TovFootPlacement>();
        Animator* anim = feet ? feet->object().getComponent<Animator>() : nullptr;
        if (!anim) {
            state.SkipWithError("no character with foot placement in the kit playground");
        } else {
            feet->object().setPosition({8, 0.95f, 10});
            feet->object().setEulerAngles({0, 90, 0});
            for (int i = 0; i < 120; ++i) // settled on the ramp, past every first frame
                engine->tick(kFrame);
            feet->setEnabled(state.range(0) != 0);
            for (int i = 0; i < 60; ++i)
                anim->advance(kFrame);
            double t = 0;
            long steps = 0, allocs = 0;
            for (auto _ : state) {
                long a0 = allocCount();
                double t0 = rawbullet::threadSeconds();
                anim->advance(kFrame);
                t += rawbullet::threadSeconds() - t0;
                allocs += allocCount() - a0;
                ++steps;
            }
            double n = double(std::max(steps, 1L));
            state.counters["step_us"] = t * 1e6 / n;
            state.counters["allocs_per_step"] = double(allocs) / n;
            state.counters["planted"] = feet->LeftHit && feet->RightHit ? 1 : 0;
        }
    }
    Settings::use(nullptr);
    std::filesystem::remove(store);
}
BENCHMARK(BM_FootPlacementStep)->ArgName("feet")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lh
