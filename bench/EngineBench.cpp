/*
 * Measures the time and heap allocations of whole engine frames under four loads: plain
 * components, inactive ones, a pointer drag and many routines. Each benchmark boots its own engine
 * through benchEngine, fills it with objects, runs ten frames unmeasured and then counts
 * allocations per step, so that first-frame work stays out of the allocation count.
 */
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/WidgetRect.h"

namespace lh {
namespace {

// Works in both update passes: at a deltaTime of 1/60 the angle gains 1.5 in update, and
// lateUpdate turns that into a 0.0015 rise in y.
class Spinner : public Component {
  public:
    float angle = 0;
    void update() override { angle += 90.0f * engine().time.deltaTime(); }
    void lateUpdate() override {
        Vec3 p = object().localPosition();
        p.y = angle * 0.001f;
        object().setLocalPosition(p);
    }
};

// Beat has no exit from its loop, so a started routine stays live and the load is the same in each
// measured frame.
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

class Knob : public Component {
  public:
    float turned = 0;
    void onDrag(const PointerEvent& e) override { turned += e.delta.x; }
};

constexpr float kFrame = 1.0f / 60.0f;

// The types are registered before bootstrap; the caller owns the engine and must keep it for as
// long as it uses references into it.
std::unique_ptr<Engine> benchEngine() {
    auto& r = TypeRegistry::get();
    r.add<Spinner>("Spinner");
    r.add<Pulser>("Pulser");
    r.add<Knob>("Knob");
    r.add<Canvas>("Canvas");
    r.add<WidgetRect>("WidgetRect");
    return bootstrap(nullptr);
}

// Steady-state frames of the engine, with the heap allocations they make.
void measureFrames(benchmark::State& state, Engine& e) {
    for (int i = 0; i < 10; ++i)
        e.tick(kFrame); // first frames, list building
    countAllocationsPerStep(state, "allocs/frame", [&] { e.tick(kFrame); });
}

// One frame of 1,000 objects with one component each.
void BM_FrameDispatch1000(benchmark::State& state) {
    auto eBooted = benchEngine();
    Engine& e = *eBooted;
    for (int i = 0; i < 1000; ++i)
        e.createObject("o" + std::to_string(i)).addComponent<Spinner>();
    measureFrames(state, e);
}
BENCHMARK(BM_FrameDispatch1000);

// The same frame while 1,000 more components on inactive objects wait for their first frame:
// waiting costs nothing per frame.
void BM_FrameDispatch1000WithInactive1000(benchmark::State& state) {
    auto eBooted = benchEngine();
    Engine& e = *eBooted;
    for (int i = 0; i < 1000; ++i)
        e.createObject("o" + std::to_string(i)).addComponent<Spinner>();
    for (int i = 0; i < 1000; ++i) {
        SceneObject& idle = e.createObject("idle" + std::to_string(i));
        // Deactivated before the Spinner is added, so the component joins an object that is
        // already inactive.
        idle.setActive(false);
        idle.addComponent<Spinner>();
    }
    measureFrames(state, e);
}
BENCHMARK(BM_FrameDispatch1000WithInactive1000);

// A frame of the same 1,000 objects while a finger drags a widget among 100 on a canvas.
void BM_FrameWithDrag(benchmark::State& state) {
    auto eBooted = benchEngine();
    Engine& e = *eBooted;
    for (int i = 0; i < 1000; ++i)
        e.createObject("o" + std::to_string(i)).addComponent<Spinner>();
    SceneObject& canvas = e.createObject("Canvas");
    canvas.addComponent<Canvas>();
    for (int i = 0; i < 100; ++i) {
        SceneObject& w = e.createObject("w" + std::to_string(i), &canvas);
        w.addComponent<WidgetRect>()->position = {float(i % 10) * 100 - 450,
                                                  float(i / 10) * 60 - 270, 0};
        w.addComponent<Knob>();
    }
    // The press comes first, since the moves that follow are sent as drags of it.
    e.pointerAt({640, 360, 0}, PointerKind::Down);
    float x = 640;
    // Stands in for measureFrames, which only ticks and would send no pointer events between
    // frames.
    for (int i = 0; i < 10; ++i) {
        e.pointerAt({x += 1, 360, 0}, PointerKind::Drag);
        e.tick(kFrame);
    }
    countAllocationsPerStep(state, "allocs/frame", [&] {
        // Moves one pixel per step, so each frame has a fresh drag to handle; the first measured
        // one is at x = 651.
        e.pointerAt({x += 1, 360, 0}, PointerKind::Drag);
        e.tick(kFrame);
    });
}
BENCHMARK(BM_FrameWithDrag);

// One frame with 10,000 live routines, each resumed once.
void BM_Routines10000(benchmark::State& state) {
    auto eBooted = benchEngine();
    Engine& e = *eBooted;
    std::vector<Pulser*> pulsers;
    for (int i = 0; i < 100; ++i)
        pulsers.push_back(e.createObject("p").addComponent<Pulser>());
    // Spreads the routines evenly: 10000 over 100 components gives each Pulser 100 of them.
    for (int i = 0; i < 10000; ++i)
        pulsers[i % 100]->startRoutine(pulsers[i % 100]->Beat());
    measureFrames(state, e);
    // Read after the measured frames, so the report shows how many routines were still live at the
    // end.
    state.counters["routines"] = double(e.scheduler().routineCount());
}
BENCHMARK(BM_Routines10000);

} // namespace
} // namespace lh
