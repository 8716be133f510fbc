#pragma once

// Small components for engine tests: they record what the engine did to them.

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace lh::test {

inline std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

// Records each hook as "<label>.<hook>"; label comes from the scene.
class Probe : public Component {
  public:
    std::string label;
    int counter = 0;
    float speed = 0;
    Ref<SceneObject> other;
    std::vector<Ref<SceneObject>> list;

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void onDisable() override { note("onDisable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void onDestroy() override { note("onDestroy"); }

    void Bump() {
        ++counter;
        note("Bump");
    }
    void Add(int n) { counter += n; }
    Routine Waiter() {
        note("waiter begins");
        co_await WaitSeconds{1};
        note("waiter after 1s");
        co_await NextFrame{};
        note("waiter next frame");
    }

    void note(const char* hook) { events().push_back(label + "." + hook); }

    static void reflect(TypeBuilder<Probe>& b) {
        b.field<&Probe::label>()
            .field<&Probe::counter>()
            .field<&Probe::speed>()
            .field<&Probe::other>()
            .field<&Probe::list>();
        b.op<&Probe::Bump>().op<&Probe::Add>().op<&Probe::Waiter>();
    }
};

// Runs before probes in every hook.
class EarlyProbe : public Component {
  public:
    std::string label = "early";
    void start() override { events().push_back(label + ".start"); }
    void update() override { events().push_back(label + ".update"); }
    static void reflect(TypeBuilder<EarlyProbe>& b) {
        b.field<&EarlyProbe::label>().executionOrder(-100);
    }
};

// Publishes itself in a class-wide reference at its first frame, like the game's singletons.
class Singleton : public Component {
  public:
    static inline Ref<Singleton> Instance;
    static inline int loads = 0;
    int id = 0;
    void start() override {
        Instance = this;
        ++loads;
    }
    static void reflect(TypeBuilder<Singleton>& b) { b.field<&Singleton::id>().field<&Instance>(); }
};

// Holds a reference to a Probe component.
class Holder : public Component {
  public:
    Ref<Probe> probe;
    std::string prefab;
    TemplateRef spawn;
    static void reflect(TypeBuilder<Holder>& b) {
        b.field<&Holder::probe>().field<&Holder::spawn>();
    }
};

// One field of each richer kind, with hints.
class Gauge : public Component {
  public:
    struct Step {
        float at = 0;
        std::string say;
        static void reflect(RecordBuilder<Step>& b) {
            b.field<&Step::at>().unit("s").range(0, 60).field<&Step::say>();
        }
    };
    enum class Mode { Off, Slow, Fast };
    float level = 0;
    float shown = 0;
    Mode mode = Mode::Off;
    LayerMask hits;
    AudioClipRef beep;
    Step first;
    std::vector<Step> steps;
    static void reflect(TypeBuilder<Gauge>& b) {
        b.field<&Gauge::level>()
            .unit("m")
            .range(0, 1)
            .field<&Gauge::shown>()
            .state()
            .field<&Gauge::mode>({"Off", "Slow", "Fast"})
            .field<&Gauge::hits>()
            .field<&Gauge::beep>()
            .field<&Gauge::first>()
            .field<&Gauge::steps>();
    }
};

// Cannot work without its needle, its marks and a Probe beside it.
class Dial : public Component {
  public:
    Ref<Probe> needle;
    std::vector<Ref<SceneObject>> marks;
    Ref<SceneObject> glass; // optional
    static void reflect(TypeBuilder<Dial>& b) {
        b.needs<Probe>()
            .field<&Dial::needle>()
            .required()
            .field<&Dial::marks>()
            .required()
            .field<&Dial::glass>();
    }
};

void registerTestTypes();

} // namespace lh::test
