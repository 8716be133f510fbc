#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"

namespace lh {
namespace {

class Spinner : public Component {
  public:
    float angle = 0;
    void update() override { angle += 90.0f * engine().time.deltaTime(); }
    void lateUpdate() override { object().localPosition.y = angle * 0.001f; }
};

class Pulser : public Component {
  public:
    int beats = 0;
    Routine Beat() {
        for (;;) {
            co_await NextFrame{};
            ++beats;
        }
    }
};

constexpr float kFrame = 1.0f / 60.0f;

// Steady-state frames of the engine, with the heap allocations they make.
void measureFrames(benchmark::State& state, Engine& e) {
    for (int i = 0; i < 10; ++i)
        e.tick(kFrame); // first frames, list building
    countAllocationsPerStep(state, "allocs/frame", [&] { e.tick(kFrame); });
}

// One frame of 1,000 objects with one component each.
void BM_FrameDispatch1000(benchmark::State& state) {
    auto eBooted = bootstrap(nullptr);
    Engine& e = *eBooted;
    for (int i = 0; i < 1000; ++i)
        e.createObject("o" + std::to_string(i)).addComponent<Spinner>();
    measureFrames(state, e);
}
BENCHMARK(BM_FrameDispatch1000);

// The same frame while 1,000 more components on inactive objects wait for their first frame:
// waiting costs nothing per frame.
void BM_FrameDispatch1000WithInactive1000(benchmark::State& state) {
    auto eBooted = bootstrap(nullptr);
    Engine& e = *eBooted;
    for (int i = 0; i < 1000; ++i)
        e.createObject("o" + std::to_string(i)).addComponent<Spinner>();
    for (int i = 0; i < 1000; ++i) {
        SceneObject& idle = e.createObject("idle" + std::to_string(i));
        idle.setActive(false);
        idle.addComponent<Spinner>();
    }
    measureFrames(state, e);
}
BENCHMARK(BM_FrameDispatch1000WithInactive1000);

// One frame with 10,000 live routines, each resumed once.
void BM_Routines10000(benchmark::State& state) {
    auto eBooted = bootstrap(nullptr);
    Engine& e = *eBooted;
    std::vector<Pulser*> pulsers;
    for (int i = 0; i < 100; ++i)
        pulsers.push_back(e.createObject("p").addComponent<Pulser>());
    for (int i = 0; i < 10000; ++i)
        pulsers[i % 100]->startRoutine(pulsers[i % 100]->Beat());
    measureFrames(state, e);
    state.counters["routines"] = double(e.scheduler().routineCount());
}
BENCHMARK(BM_Routines10000);

} // namespace
} // namespace lh
