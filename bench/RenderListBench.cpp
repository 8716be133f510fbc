#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "AllocCounter.h"
#include "BenchStore.h"
#include "app/GameTypes.h"
#include "game_flow/MenuUI__Managar.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/RenderList.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

namespace lh {
namespace {

// The CPU side of a window frame's 3D drawing without the window: gathering, culling and
// batching the main view, the shadow casters and the minimap of a level (arg: its number) after
// its intro, and the heap allocations of a steady frame, which should be none.
void BM_RenderListBuild(benchmark::State& state) {
    registerAllTypes();
    BenchStore store("renderlist");
    {
        auto library = std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir());
        auto engine = bootstrap(library);
        MenuUI__Managar::level_No = int(state.range(0));
        MenuUI__Managar::Mode_No = 1;
        engine->loadSceneNow("3rd_Scene");
        for (int i = 0; i < 60 * 16; ++i)
            engine->tick(1.0f / 60); // past the intro: the driver stands by the truck
        MeshLibrary meshes(library->assetsDir());
        RenderList list;
        RenderList::Settings settings;
        settings.quality.shadows = RenderQuality::Shadows::High;
        for (int i = 0; i < 3; ++i)
            list.build(*engine, meshes, settings); // meshes load, buffers grow to their size
        countAllocationsPerStep(state, "allocs/frame",
                                [&] { list.build(*engine, meshes, settings); });
        size_t instances = 0;
        for (const RenderBatch& b : list.view.batches)
            instances += b.instances.size();
        state.counters["batches"] = double(list.view.batches.size());
        state.counters["instances"] = double(instances);
        state.counters["casters"] = double(list.sun.casters.batches.size());
    }
}
BENCHMARK(BM_RenderListBuild)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lh
