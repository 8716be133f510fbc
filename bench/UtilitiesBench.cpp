// What the world utilities cost a frame while nothing happens to them: shut doors with the
// player far away and timers waiting their turn. Each row runs like with like: the same objects
// carry their doors (`with` bit 1), their timers (bit 2), both or none, so a row less the row
// with:0 is those utilities' own cost per frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameTypes.h"
#include "bench/AllocCounter.h"
#include "character/ThirdPersonController.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLibrary.h"
#include "props/AutoDisable.h"
#include "props/AutoInstantiate.h"
#include "props/SciFiDoor.h"

namespace lh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// `count` doors 100 m and more from the player, each with its two leaves, and as many
// spawners and switches-off that are never due.
std::unique_ptr<Engine> idleYard(int count, int with) {
    registerAllTypes();
    auto e = bootstrap(std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir()));
    e->createObject("Player").addComponent<ThirdPersonController>();
    for (int i = 0; i < count; ++i) {
        SceneObject& door = e->createObject("Door");
        door.setPosition({float(i) * 10, 0, 100});
        SceneObject& left = e->createObject("LeftDoor", &door);
        SceneObject& right = e->createObject("RightDoor", &door);
        left.setLocalPosition({-1, 1, 0});
        right.setLocalPosition({1, 1, 0});
        SceneObject& spawner = e->createObject("Spawner");
        SceneObject& fading = e->createObject("Fading");
        if (with & 1) {
            auto* d = door.addComponent<SciFiDoor>();
            d->LeftDoor = &left;
            d->RightDoor = &right;
        }
        if (with & 2) {
            auto* s = spawner.addComponent<AutoInstantiate>();
            s->TimeToSpawn = 1e7f; // never within a run
            s->Repeat = true;
            fading.addComponent<AutoDisable>()->SecondsToDisable = 1e7f;
        }
    }
    e->tick(kFrame); // first frames: the timers are set
    return e;
}

void BM_IdleUtilitiesFrame(benchmark::State& state) {
    auto e = idleYard(int(state.range(0)), int(state.range(1)));
    countAllocationsPerStep(state, "allocs_per_frame", [&] { e->tick(kFrame); });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleUtilitiesFrame)
    ->ArgNames({"doors", "with"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->Args({1000, 3});

} // namespace
} // namespace lh
