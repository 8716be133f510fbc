#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/SceneObject.h"

namespace lh {
namespace {

// A chain of `depth` objects, each turned, moved and scaled against its parent.
struct Chain {
    std::vector<std::unique_ptr<SceneObject>> objects;
    explicit Chain(int depth) {
        for (int i = 0; i < depth; ++i) {
            objects.push_back(std::make_unique<SceneObject>("Bone"));
            SceneObject& o = *objects.back();
            if (i > 0) o.setParent(objects[i - 1].get(), false);
            o.setLocalPosition({0.1f, 0.2f, 0.3f});
            o.setLocalRotation(Quat::euler(5, 10, 15));
            o.setLocalScale({1.01f, 1, 1});
        }
    }
    SceneObject& root() { return *objects.front(); }
    SceneObject& leaf() { return *objects.back(); }
};

// The world position of the deepest object of an unchanged chain: a cached read.
void BM_WorldPositionRead(benchmark::State& state) {
    Chain c(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(c.leaf().position());
}
BENCHMARK(BM_WorldPositionRead)->Arg(1)->Arg(16);

// The deepest object moves each time, then is read: one object's recompute.
void BM_WorldPositionAfterOwnMove(benchmark::State& state) {
    Chain c(int(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        c.leaf().setLocalPosition({x += 1e-3f, 0, 0});
        benchmark::DoNotOptimize(c.leaf().position());
    }
}
BENCHMARK(BM_WorldPositionAfterOwnMove)->Arg(1)->Arg(16);

// The root moves each time, then the deepest object is read: the whole chain recomputes.
void BM_WorldPositionAfterRootMove(benchmark::State& state) {
    Chain c(int(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        c.root().setLocalPosition({x += 1e-3f, 0, 0});
        benchmark::DoNotOptimize(c.leaf().position());
    }
}
BENCHMARK(BM_WorldPositionAfterRootMove)->Arg(1)->Arg(16);

} // namespace
} // namespace lh
