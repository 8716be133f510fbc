// Loading scenes: the gameplay scene as the program opens it (assets read and parsed, templates
// expanded, objects built, their creation hooks run), and scenes of many root objects to show
// that loading and unloading grow as n log n, not n squared.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/GameTypes.h"
#include "platform/Bootstrap.h"
#include "platform/scene/SceneLibrary.h"

namespace lh {
namespace {

namespace fs = std::filesystem;

// A fresh library each time: nothing parsed is kept between iterations, as in a new process.
void BM_Load3rdScene(benchmark::State& state) {
    registerAllTypes();
    for (auto _ : state) {
        auto lib = std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir());
        auto e = bootstrap(lib); // servers included: a run pays for them before its first frame
        e->loadSceneNow("3rd_Scene");
        benchmark::DoNotOptimize(e->roots().data());
    }
}
BENCHMARK(BM_Load3rdScene)->Unit(benchmark::kMillisecond);

// The parse alone, for comparison with the whole load.
void BM_Parse3rdScene(benchmark::State& state) {
    registerAllTypes();
    for (auto _ : state) {
        SceneLibrary lib(SceneLibrary::defaultAssetsDir());
        benchmark::DoNotOptimize(&lib.scene("3rd_Scene"));
    }
}
BENCHMARK(BM_Parse3rdScene)->Unit(benchmark::kMillisecond);

// Load and unload of n root objects that each refer to the next; twice the objects should cost
// about twice the time.
void BM_LoadRoots(benchmark::State& state) {
    registerAllTypes();
    const int n = int(state.range(0));
    std::string tmpl = (fs::temp_directory_path() / "longhaul-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    fs::path dir = tmpl;
    fs::create_directories(dir / "scenes");
    {
        std::ofstream(dir / "build.json") << R"({"scenes": ["Many", "Empty"]})";
        std::ofstream(dir / "scenes/Empty.json") << R"({"objects": []})";
        std::ofstream s(dir / "scenes/Many.json");
        s << R"({"objects": [)";
        for (int i = 0; i < n; ++i)
            s << (i ? "," : "") << R"({"name":"o)" << i << R"(","components":[{"type":"Camera"}]})";
        s << "]}";
    }
    auto lib = std::make_shared<SceneLibrary>(dir.string());
    lib->scene("Many"); // parsed once: this measures building and unloading
    auto e = bootstrap(lib);
    for (auto _ : state) {
        e->loadSceneNow("Many");
        e->loadSceneNow("Empty");
    }
    state.SetComplexityN(n);
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadRoots)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace
} // namespace lh
