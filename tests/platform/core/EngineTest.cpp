/*
 * Boots a whole engine on small JSON scenes and drives it frame by frame, checking the order and
 * timing of what it does. The usual path is bootstrap, loadSceneNow, then tick, after which a test
 * reads the events that the probes recorded, or the state of objects, the log and the scheduler.
 * The event list and the log are shared by the whole process, so the fixture empties them before
 * each test, and tests empty the events again midway to look at one stretch alone. Destruction and
 * loadScene take effect at the end of a tick, so their results are checked after one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Bootstrap.h"
#include "platform/core/Log.h"
#include "platform/ui/EventSystem.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

// A little shorter than the 0.02 s physics step, so the first frame after boot runs no step. The
// second brings the total to 0.033 s and runs one.
constexpr float kFrame = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
  protected:
    // Runs before each test, so registering the types must bear being repeated. Without the
    // clearing, events and log lines of an earlier test would be counted in this one.
    void SetUp() override {
        registerTestTypes();
        events().clear();
        Log::clear();
    }
    // Events with a given suffix, in order.
    static std::vector<std::string> only(const std::string& hook) {
        std::vector<std::string> out;
        // The size check comes first because the subtraction is unsigned and would wrap for an
        // event shorter than the suffix. The match is case-sensitive: "update" finds "a.update"
        // but not "a.lateUpdate".
        for (auto& e : events())
            if (e.size() >= hook.size() &&
                e.compare(e.size() - hook.size(), hook.size(), hook) == 0)
                out.push_back(e);
        return out;
    }
    TempAssets assets;
};

const char* kTwoProbes = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "label": "a"}]},
  {"name": "B", "children": [{"name": "C", "components": [{"type": "Probe", "label": "c"}]}],
   "components": [{"type": "EarlyProbe", "label": "early"}]}
]})";

TEST_F(EngineTest, HookOrderWithinAndAcrossFrames) {
    auto eBooted = bootstrap(assets.scene("S", kTwoProbes).library());
    Engine& e = *eBooted;
    e.loadSceneNow("S");
    EXPECT_EQ(only("awake"), (std::vector<std::string>{"a.awake", "c.awake"}));
    EXPECT_TRUE(only("start").empty()) << "the first frame hook waits for the first frame";
    e.tick(kFrame);
    // One frame: starts (execution order first), then physics, updates, late updates.
    std::vector<std::string> frame = events();
    // The early probe records only start and update, so exactly four entries come before the
    // frame. With fewer, this erase would run past the end.
    frame.erase(frame.begin(), frame.begin() + 4); // awake/onEnable of a and c
    EXPECT_EQ(frame,
              (std::vector<std::string>{"early.start", "a.start", "c.start", "early.update",
                                        "a.update", "c.update", "a.lateUpdate", "c.lateUpdate"}));
    EXPECT_TRUE(only("fixedUpdate").empty()) << "1/60 s is less than one 0.02 s step";
    events().clear();
    e.tick(kFrame);
    EXPECT_EQ(only("start").size(), 0u) << "first frame hooks run once";
    // Two frames add up to 0.033 s, enough for one 0.02 s step but not for two.
    EXPECT_EQ(only("fixedUpdate"), (std::vector<std::string>{"a.fixedUpdate", "c.fixedUpdate"}));
}

TEST_F(EngineTest, DeactivationDisablesSubtreeAndStartWaitsForActivation) {
    auto eBooted = bootstrap(assets
                                 .scene("S", R"({"objects": [
      {"name": "P", "children": [{"name": "K", "active": false,
        "components": [{"type": "Probe", "label": "k"}]}]}]})")
                                 .library());
    Engine& e = *eBooted;
    e.loadSceneNow("S");
    e.tick(kFrame);
    EXPECT_TRUE(events().empty()) << "an inactive object is neither awoken nor started";
    SceneObject* k = e.find("P/K");
    ASSERT_NE(k, nullptr);
    // Activation brings the creation hooks that the load held back. The first frame hook still
    // comes with the next tick, ahead of the physics step that is due in it.
    k->setActive(true);
    e.tick(kFrame);
    EXPECT_EQ(events(), (std::vector<std::string>{"k.awake", "k.onEnable", "k.start",
                                                  "k.fixedUpdate", "k.update", "k.lateUpdate"}));
    events().clear();
    // Only the parent's own flag changes. The child keeps activeSelf but is no longer active in
    // the hierarchy, so it gets one onDisable and no further updates.
    e.find("P")->setActive(false);
    EXPECT_FALSE(k->activeInHierarchy());
    EXPECT_TRUE(k->activeSelf());
    e.tick(kFrame);
    EXPECT_EQ(events(), (std::vector<std::string>{"k.onDisable"}));
}

TEST_F(EngineTest, CreationHookMayActivateAnObjectOfALaterRoot) {
    class Activator : public Component {
      public:
        // Runs while the scene is still being loaded. The find result is used unchecked, so the
        // later root must already exist when the first root's creation hooks run.
        void awake() override { engine().find("Later")->setActive(true); }
    };
    auto eBooted = bootstrap(assets
                                 .scene("S", R"({"objects": [
      {"name": "First"},
      {"name": "Later", "active": false, "components": [{"type": "Probe", "label": "later"}]}]})")
                                 .library());
    Engine& e = *eBooted;
    TypeRegistry::get().add<Activator>("Activator");
    // The type is added only after the boot, so the scene starts without it and is rewritten here.
    // The test relies on loadSceneNow taking the new text.
    assets.write("scenes/S.json", R"({"objects": [
      {"name": "First", "components": [{"type": "Activator"}]},
      {"name": "Later", "active": false, "components": [{"type": "Probe", "label": "later"}]}]})");
    e.loadSceneNow("S");
    EXPECT_TRUE(e.find("Later")->activeInHierarchy());
    // The hook's activation and the load's own pass could both awaken this object; it must happen
    // once.
    EXPECT_EQ(only("later.awake").size(), 1u);
    e.tick(kFrame);
    EXPECT_EQ(only("later.start").size(), 1u);
}

TEST_F(EngineTest, RoutinesAndDelayedCallsFollowScaledTime) {
    auto eBooted = bootstrap(assets.scene("S", kTwoProbes).library());
    Engine& e = *eBooted;
    e.loadSceneNow("S");
    auto* a = e.find("A")->getComponent<Probe>();
    a->startRoutine(a->Waiter());
    a->invoke("Bump", 0.5f);
    EXPECT_TRUE(a->isInvoking("Bump"));
    EXPECT_FALSE(a->isInvoking("Add"));
    // At scale 0 the 120 frames add 2 s to unscaled time and nothing to scaled time, which both
    // waits below depend on.
    e.time.timeScale = 0;
    for (int i = 0; i < 120; ++i)
        e.tick(kFrame);
    EXPECT_EQ(a->counter, 0) << "time scale 0 freezes delayed calls";
    EXPECT_EQ(only("after 1s").size(), 0u) << "and routine waits";
    EXPECT_DOUBLE_EQ(e.time.time, 0.0);
    EXPECT_NEAR(e.time.unscaledTime, 2.0, 1e-4);
    e.time.timeScale = 1;
    // Thirty frames are 0.5 s of scaled time, just when the delayed call is due.
    for (int i = 0; i < 30; ++i)
        e.tick(kFrame);
    EXPECT_EQ(a->counter, 1) << "due after 0.5 s of scaled time";
    EXPECT_FALSE(a->isInvoking("Bump"));
    // Brings the total to 59 frames, about 0.983 s, so the one-second wait must still hold.
    for (int i = 0; i < 29; ++i)
        e.tick(kFrame);
    EXPECT_EQ(only("after 1s").size(), 0u);
    e.tick(kFrame); // 60 frames: exactly 1 s
    EXPECT_EQ(only("after 1s").size(), 1u);
    EXPECT_EQ(only("next frame").size(), 0u);
    // The routine's second wait is NextFrame, so it may not go on in the same tick that ended the
    // first wait. After this tick it has run to its end and the scheduler must have let go of it.
    e.tick(kFrame);
    EXPECT_EQ(only("next frame").size(), 1u);
    EXPECT_EQ(e.scheduler().routineCount(), 0u);
}

TEST_F(EngineTest, RepeatingDelayedCallAndCancel) {
    auto eBooted = bootstrap(assets.scene("S", kTwoProbes).library());
    Engine& e = *eBooted;
    e.loadSceneNow("S");
    auto* a = e.find("A")->getComponent<Probe>();
    a->invokeRepeating("Bump", 0.1f, 0.25f);
    // Sixty frames make 1 s. A fifth call would be due at 0.1 + 4 * 0.25 = 1.1 s, just too late to
    // count.
    for (int i = 0; i < 60; ++i)
        e.tick(kFrame);
    EXPECT_EQ(a->counter, 4); // 0.1, 0.35, 0.6, 0.85
    a->cancelInvoke("Bump");
    for (int i = 0; i < 60; ++i)
        e.tick(kFrame);
    EXPECT_EQ(a->counter, 4);
    // No tick follows, so the unknown name must be reported by invoke itself and not when the call
    // falls due.
    a->invoke("NoSuchOp", 0);
    EXPECT_FALSE(Log::lines().empty()) << "an unknown operation name is logged, not a crash";
}

TEST_F(EngineTest, RoutinesEndWithTheirOwner) {
    // Delayed calls go on while the object is inactive, like the routines of other objects.
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and get the
        // engine of their own case as an argument.
        void (*end)(Engine&);
        bool delayedCallsEnd;
    } cases[] = {
        {"destroy", [](Engine& e) { e.destroy(*e.find("A")); }, true},
        {"deactivate", [](Engine& e) { e.find("A")->setActive(false); }, false},
        {"scene load", [](Engine& e) { e.loadScene("S"); }, true},
    };
    for (auto& c : cases) {
        events().clear();
        TempAssets local;
        auto eBooted = bootstrap(local.scene("S", kTwoProbes).library());
        Engine& e = *eBooted;
        e.loadSceneNow("S");
        auto* a = e.find("A")->getComponent<Probe>();
        a->startRoutine(a->Waiter());
        a->invoke("Bump", 0.5f);
        e.tick(kFrame);
        // Two of the cases destroy the component behind the pointer a, now or at the end of the
        // next tick. The checks below therefore use only the events and the scheduler.
        c.end(e);
        e.tick(kFrame);
        // Two seconds, well past both the 0.5 s call and the 1 s wait, so anything still pending
        // would have shown itself. The reloaded scene has a new A, but nobody starts a routine or
        // a call on that one.
        for (int i = 0; i < 120; ++i)
            e.tick(kFrame);
        EXPECT_EQ(only("after 1s").size(), 0u) << c.what;
        EXPECT_EQ(only("Bump").size(), c.delayedCallsEnd ? 0u : 1u) << c.what;
        EXPECT_EQ(e.scheduler().routineCount(), 0u) << c.what;
    }
}

TEST_F(EngineTest, DestroyHappensAtEndOfFrameAndRefsGoNull) {
    auto eBooted = bootstrap(assets.scene("S", kTwoProbes).library());
    Engine& e = *eBooted;
    e.loadSceneNow("S");
    e.tick(kFrame);
    SceneObject* b = e.find("B");
    // These refs follow their targets: they turn false once the target is destroyed, where a raw
    // pointer such as b would dangle.
    Ref<SceneObject> refB(b), refC(e.find("B/C"));
    Ref<Probe> probeC(refC->getComponent<Probe>());
    events().clear();
    e.destroy(*b);
    EXPECT_TRUE(refB) << "still there until the end of the frame";
    e.tick(kFrame);
    EXPECT_FALSE(refB);
    EXPECT_FALSE(refC) << "children go with their parent";
    EXPECT_FALSE(probeC);
    EXPECT_EQ(e.find("B"), nullptr);
    // B itself carries only an early probe, which does not record this hook, so the child's event
    // is the only one.
    EXPECT_EQ(only("onDestroy"), (std::vector<std::string>{"c.onDestroy"}));
    // Using a dead reference throws instead of touching a destroyed object.
    EXPECT_THROW(probeC->Bump(), MissingReference);

    // Delayed destroy counts scaled time.
    Ref<SceneObject> refA(e.find("A"));
    e.destroy(*e.find("A"), 0.5f);
    // After 29 frames 0.483 s have passed and the object must still exist. The thirtieth reaches
    // 0.5 s.
    for (int i = 0; i < 29; ++i)
        e.tick(kFrame);
    EXPECT_TRUE(refA);
    e.tick(kFrame);
    EXPECT_FALSE(refA);
}

TEST_F(EngineTest, HookFailureIsLoggedAndTheLoopGoesOn) {
    class Faulty : public Component {
      public:
        Ref<SceneObject> missing;
        int updates = 0;
        void update() override {
            // Counted before the line that throws, so the total shows that the hook is called
            // again in each frame despite failing every time.
            ++updates;
            missing->setActive(false); // unset reference
        }
    };
    auto eBooted = bootstrap(assets.scene("S", kTwoProbes).library());
    Engine& e = *eBooted;
    e.loadSceneNow("S");
    TypeRegistry::get().add<Faulty>("Faulty");
    auto* f = e.find("A")->addComponent<Faulty>();
    for (int i = 0; i < 30; ++i)
        e.tick(kFrame);
    EXPECT_EQ(f->updates, 30);
    // The probe on the same object must not miss an update because its neighbour threw.
    EXPECT_EQ(only("a.update").size(), 30u);
    const std::string line =
        "Faulty.update on \"A\": a reference is unset or its target was destroyed";
    // Once per scene load, not once per frame; the repeats are counted.
    EXPECT_EQ(std::count(Log::lines().begin(), Log::lines().end(), line), 1);
    // Stops here if the list is empty, since the next checks index into it.
    ASSERT_EQ(e.failures().size(), 1u);
    EXPECT_EQ(e.failures()[0].line, line);
    EXPECT_EQ(e.failures()[0].count, 30u);
    // The count is told when the scene goes, and the next scene counts afresh.
    e.loadSceneNow("S");
    EXPECT_EQ(Log::lines().back(), line + " (30 times)");
    EXPECT_TRUE(e.failures().empty());
}

TEST_F(EngineTest, DisabledDispatcherLocksOnlyTheWidgetsBelowIt) {
    auto eBooted = bootstrap(assets
                                 .scene("S", R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "label": "a"}]},
      {"name": "Locked", "components": [{"type": "EventSystem", "enabled": false}], "children": [
        {"name": "Btn", "components": [{"type": "Button", "onClick": [{"target": "A", "call": "Probe.Bump"}]}]}]},
      {"name": "Open", "components": [{"type": "Button", "onClick": [{"target": "A", "call": "Probe.Add", "arg": 10}]}]}
    ]})")
                                 .library());
    Engine& e = *eBooted;
    e.loadSceneNow("S");
    auto* a = e.find("A")->getComponent<Probe>();
    // A click is only queued here and handled in the next tick. The two buttons add different
    // amounts, so a counter of 10 proves that only the open one got through.
    e.queueClick(*e.find("Locked/Btn"));
    e.queueClick(*e.find("Open"));
    e.tick(kFrame);
    EXPECT_EQ(a->counter, 10);
    e.find("Locked")->getComponent<EventSystem>()->setEnabled(true);
    e.queueClick(*e.find("Locked/Btn"));
    e.tick(kFrame);
    // One more than before: the new click counts, and the one made while locked was dropped. Had
    // it been kept, the counter would be 12.
    EXPECT_EQ(a->counter, 11);
}

TEST_F(EngineTest, SceneLoadKeepsStaticsAndReplacesInstances) {
    const char* one =
        R"({"objects": [{"name": "M", "components": [{"type": "Singleton", "id": 1}]}]})";
    const char* two =
        R"({"objects": [{"name": "N", "components": [{"type": "Singleton", "id": 2}]}]})";
    auto eBooted = bootstrap(assets.scene("One", one).scene("Two", two).library());
    Engine& e = *eBooted;
    // A static outlives engines and tests, so it is reset here for the counts below to hold.
    Singleton::loads = 0;
    e.loadSceneNow("One");
    e.tick(kFrame);
    ASSERT_TRUE(Singleton::Instance);
    EXPECT_EQ(Singleton::Instance->id, 1);
    // Indexes follow the order in which the scenes were added, from 0, so 1 means "Two".
    e.loadScene(1);
    EXPECT_EQ(e.activeSceneName(), "One") << "loads happen at the end of the frame";
    e.tick(kFrame);
    EXPECT_EQ(e.activeSceneName(), "Two");
    EXPECT_EQ(e.activeSceneIndex(), 1);
    // The new scene is in place, but its component publishes itself only in its first frame hook,
    // which waits for the next tick. Between the two the reference is empty.
    EXPECT_FALSE(Singleton::Instance) << "the old scene's instance is gone";
    EXPECT_EQ(Singleton::loads, 1) << "statics survive";
    e.tick(kFrame);
    ASSERT_TRUE(Singleton::Instance);
    EXPECT_EQ(Singleton::Instance->id, 2);
    EXPECT_EQ(Singleton::loads, 2);
}

TEST_F(EngineTest, FieldsReferencesAndTemplates) {
    // The holder's field is a reference to a component, yet the text gives an object's path; the
    // component is found on that object.
    assets.templ("Crate", R"({"name": "Crate", "tag": "Objects_",
        "children": [{"name": "Lid", "components": [{"type": "Probe", "label": "lid"}]}],
        "components": [{"type": "Holder", "probe": "Lid"}]})");
    auto eBooted = bootstrap(assets
                                 .scene("S", R"({"objects": [
      {"name": "A", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [
        {"type": "Probe", "label": "a", "counter": 5, "speed": 2.5, "other": "B/C", "list": ["A", null, "B"]}]},
      {"name": "B", "children": [{"name": "C"}]},
      {"template": "Crate", "name": "Crate1", "position": [0, 0, 9]},
      {"name": "Spawner", "components": [{"type": "Holder", "spawn": "Crate"}]}
    ]})")
                                 .library());
    Engine& e = *eBooted;
    e.loadSceneNow("S");
    auto* a = e.find("A")->getComponent<Probe>();
    EXPECT_EQ(a->counter, 5);
    EXPECT_FLOAT_EQ(a->speed, 2.5f);
    EXPECT_EQ(a->other.get(), e.find("B/C"));
    // The null entry keeps its place as an empty reference, so the later entry stays at index 2.
    ASSERT_EQ(a->list.size(), 3u);
    EXPECT_FALSE(a->list[1]);
    EXPECT_EQ(a->list[2].get(), e.find("B"));
    EXPECT_EQ(e.find("A")->position(), (Vec3{1, 2, 3}));
    // A turn of 90 degrees about the vertical axis takes forward to right, which fixes the sign of
    // the rotation.
    EXPECT_EQ(e.find("A")->forward(), Vec3::right());

    auto* crate = e.find("Crate1")->getComponent<Holder>();
    EXPECT_EQ(crate->probe.get(), e.find("Crate1/Lid")->getComponent<Probe>())
        << "template references are relative to the template";
    EXPECT_EQ(e.find("Crate1")->tag, "Objects_");

    auto* spawner = e.find("Spawner")->getComponent<Holder>();
    SceneObject* clone = e.instantiate(spawner->spawn, {5, 0, 0}, Quat::identity());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->position(), (Vec3{5, 0, 0}));
    // The clone's reference must point into the clone, not at the lid of the template or of the
    // crate made by the scene.
    EXPECT_EQ(clone->getComponent<Holder>()->probe.get(),
              clone->find("Lid")->getComponent<Probe>());
    // One lid comes from the scene load and one from instantiate, with no tick in between.
    EXPECT_EQ(only("lid.awake").size(), 2u) << "a clone is awoken at once";
}

} // namespace
} // namespace lh::test
