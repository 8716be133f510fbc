/*
 * Checks where the later stages of a frame fall and when an object that appears in the middle of a
 * frame gets its first hooks. Components and a module defined here write to the same event list as
 * the probes, so one list shows the order across all of them. The switchers turn objects on or
 * make copies from inside a hook, and their execution order decides whether they run before or
 * after the probes. The last tests cover failures inside routines and the limits on what the logs
 * keep. The fixture registers these types by name, because the scenes refer to them in JSON.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/Bootstrap.h"
#include "platform/core/DebugDraw.h"
#include "platform/core/Log.h"
#include "platform/scene/StateDump.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void note(const std::string& e) {
    events().push_back(e);
}

// Every hook of the later stages, and a routine.
class Staged : public Component {
  public:
    void start() override { startRoutine(Ticker()); }
    void update() override { note("update"); }
    void onAnimatorMove() override { note("rootMotion"); }
    void onAnimatorIK(int) override { note("ik"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDebugDraw(DebugDraw&) override { note("debugDraw"); }
    // Never ends by itself. The wait comes first in the loop, so the frame that starts the routine
    // records nothing, and without it the loop would never give control back.
    Routine Ticker() {
        for (;;) {
            co_await NextFrame{};
            note("routine");
        }
    }
};

class StageModule : public Module {
  public:
    void beforeUpdate() override { note("devices"); }
    void animate(float) override { note("animationStage"); }
    void render() override { note("render"); }
};

// Starts by switching on an object; `order` sets where it runs among first-frame hooks.
template <int Order> class Switcher : public Component {
  public:
    std::string target;
    void start() override {
        note("switcher.start");
        engine().find(target)->setActive(true);
    }
    static void reflect(TypeBuilder<Switcher>& b) {
        // The template keyword is needed since the type of b depends on Order; without it the
        // angle bracket would be read as less-than.
        b.template field<&Switcher::target>().executionOrder(Order);
    }
};

// Before the probes in every hook, it switches on `target`, or makes a copy of `spawn`, in the
// hook named by `during`, once.
class MidFrameSwitcher : public Component {
  public:
    std::string during, target;
    TemplateRef spawn;
    void fixedUpdate() override { act("fixedUpdate"); }
    void update() override { act("update"); }
    void lateUpdate() override { act("lateUpdate"); }
    void act(const char* hook) {
        // Each hook passes its own name, and only the first call with the chosen one goes on. The
        // std::string on the left makes this a comparison of text, not of pointers.
        if (done_ || during != hook) return;
        // Set before acting, so the switch stays spent even if the lines below throw.
        done_ = true;
        if (!target.empty()) engine().find(target)->setActive(true);
        if (!spawn.empty()) engine().instantiate(spawn, {}, Quat::identity());
    }
    static void reflect(TypeBuilder<MidFrameSwitcher>& b) {
        b.field<&MidFrameSwitcher::during>()
            .field<&MidFrameSwitcher::target>()
            .field<&MidFrameSwitcher::spawn>()
            .executionOrder(-100);
    }

  private:
    bool done_ = false;
};

class Thrower : public Component {
  public:
    void start() override { startRoutine(Fails()); }
    // The wait puts the throw into a later resume by the scheduler, outside start(), so the
    // failure is reported as the routine's and not as the hook's.
    Routine Fails() {
        co_await NextFrame{};
        throw std::runtime_error("the routine broke");
    }
};

class FrameStagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestTypes();
        auto& r = TypeRegistry::get();
        r.add<Staged>("Staged");
        r.add<Switcher<-100>>("EarlySwitcher");
        r.add<Switcher<100>>("LateSwitcher");
        r.add<Thrower>("Thrower");
        r.add<MidFrameSwitcher>("MidFrameSwitcher");
        events().clear();
        Log::clear();
    }
    TempAssets assets;
};

TEST_F(FrameStagesTest, AnimationAndRenderStagesRunInTheLoopOrder) {
    // The root-motion and IK hooks belong to the animator of their object.
    auto booted = bootstrap(
        assets.scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Animator"}]}]})")
            .library());
    Engine& e = *booted;
    e.loadSceneNow("S");
    // Added after the load, so its hooks join a running engine. The component is also added in
    // code, to the object that already has the animator its root-motion and IK hooks depend on.
    e.addModule<StageModule>();
    e.find("A")->addComponent<Staged>();
    e.tick(kFrame); // the routine's first wait
    events().clear();
    e.tick(kFrame);
    // The animation server, added before this module, steps the animator and its hooks.
    EXPECT_EQ(events(), (std::vector<std::string>{"devices", "update", "routine", "rootMotion",
                                                  "ik", "animationStage", "lateUpdate", "render"}))
        << "headless rendering draws nothing, so no debug-draw hook runs";

    // Draws nothing; it only gives the pass something to hand to the hooks.
    struct Lines : DebugDraw {
        void line(Vec3, Vec3, Color) override {}
        void sphere(Vec3, float, Color) override {}
    } draw;
    events().clear();
    // The staged component records neither disabling nor enabling, so the list holds only what the
    // draw pass adds. The pass is called directly and needs no tick.
    e.find("A")->setActive(false);
    e.debugDrawPass(draw);
    EXPECT_TRUE(events().empty()) << "an inactive object draws nothing";
    e.find("A")->setActive(true);
    e.debugDrawPass(draw);
    EXPECT_EQ(events(), std::vector<std::string>{"debugDraw"});
}

TEST_F(FrameStagesTest, InactiveComponentsStartWhenSwitchedOn) {
    // Probes run at order 0: a switcher before them starts what it switches on in the same pass,
    // one after them has it start later in the frame, before its first update.
    struct Case {
        const char* switcher;
        std::vector<std::string> firstFrame;
    } cases[] = {
        {"EarlySwitcher", {"switcher.start", "p.start", "p.update"}},
        {"LateSwitcher", {"switcher.start", "p.start", "p.update"}},
    };
    // Each case gets its own assets and engine, and the shared event list is emptied so that the
    // counts start from zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switcher);
        events().clear();
        TempAssets local;
        auto booted = bootstrap(local
                                    .scene("S", std::string(R"({"objects": [
              {"name": "Off", "active": false, "components": [{"type": "Probe", "label": "p"}]},
              {"name": "Idle", "active": false, "components": [{"type": "Probe", "label": "idle"}]},
              {"name": "S", "components": [{"type": ")") +
                                                    c.switcher + R"(", "target": "Off"}]}]})")
                                    .library());
        Engine& e = *booted;
        e.loadSceneNow("S");
        e.tick(kFrame);
        // Keeps the first frame hooks and the probe's update, and leaves out awake, onEnable and
        // the rest, which are not in question here.
        std::vector<std::string> seen;
        for (auto& ev : events())
            if (ev.ends_with("start") || ev == "p.update") seen.push_back(ev);
        EXPECT_EQ(seen, c.firstFrame);
        for (int i = 0; i < 5; ++i)
            e.tick(kFrame);
        // Six frames have passed by now, and the start hook must still have come only once.
        EXPECT_EQ(std::count(events().begin(), events().end(), "p.start"), 1);
        EXPECT_EQ(std::count(events().begin(), events().end(), "idle.start"), 0);
        // Waiting for many frames while inactive, it still starts once, before its next update.
        e.find("Idle")->setActive(true);
        events().clear();
        e.tick(kFrame);
        auto started = std::find(events().begin(), events().end(), "idle.start");
        auto updated = std::find(events().begin(), events().end(), "idle.update");
        // Without this the comparison below could be made with the end of the list in place of a
        // real start event.
        ASSERT_NE(started, events().end());
        EXPECT_LT(started, updated);
        // Switching off and on again must not bring a second start. The events were not cleared
        // since the first one, so the count stays at 1.
        e.find("Idle")->setActive(false);
        e.find("Idle")->setActive(true);
        e.tick(kFrame);
        EXPECT_EQ(std::count(events().begin(), events().end(), "idle.start"), 1);
    }
}

TEST_F(FrameStagesTest, SwitchedOnOrMadeByAHookItStartsBeforeItsOwnFirstHook) {
    // The probe comes after the switcher in every hook, so the same pass reaches it. Frames of
    // one physics step each.
    const float kStep = 0.02f;
    struct Case {
        const char* during;
        const char* how; // "target" or "spawn"
        // What the probe must record in the frame it appears in. Switched on in update, it has
        // missed the physics step but still joins the running update pass. A copy made in update
        // does not join that pass, so its first update comes in the next frame.
        std::vector<std::string> sameFrame;
    } cases[] = {
        {"fixedUpdate", "target", {"p.start", "p.fixedUpdate", "p.update", "p.lateUpdate"}},
        {"update", "target", {"p.start", "p.update", "p.lateUpdate"}},
        {"lateUpdate", "target", {"p.start", "p.lateUpdate"}},
        {"update", "spawn", {"p.start", "p.lateUpdate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.during) + " " + c.how);
        events().clear();
        TempAssets local;
        // Shares the label "p" with the inactive object. Only one of the two ever becomes active
        // in a case, so the recorded events cannot mix.
        local.templ("Spawned", R"({"format": 1, "name": "Spawned",
            "components": [{"type": "Probe", "label": "p"}]})");
        // Builds the JSON pair for the switcher: "target": "Off" or "spawn": "Spawned". The field
        // left out stays empty and is skipped by act().
        const std::string how = std::string(R"(")") + c.how + R"(": ")" +
                                (std::string(c.how) == "target" ? "Off" : "Spawned") + R"(")";
        auto booted = bootstrap(local
                                    .scene("S", std::string(R"({"objects": [
              {"name": "Off", "active": false, "components": [{"type": "Probe", "label": "p"}]},
              {"name": "S", "components": [{"type": "MidFrameSwitcher", "during": ")") +
                                                    c.during + R"(", )" + how + R"(}]}]})")
                                    .library());
        Engine& e = *booted;
        e.loadSceneNow("S");
        e.tick(kStep);
        std::vector<std::string> seen;
        // awake and onEnable belong to the activation itself and would hide the order of the frame
        // hooks.
        for (auto& ev : events())
            if (ev.starts_with("p.") && ev != "p.awake" && ev != "p.onEnable") seen.push_back(ev);
        EXPECT_EQ(seen, c.sameFrame);
        events().clear();
        // By now the start is spent, and in each case, the copy included, the probe gets a normal
        // frame with one update.
        e.tick(kStep);
        EXPECT_EQ(std::count(events().begin(), events().end(), "p.start"), 0)
            << "its first frame comes once";
        EXPECT_EQ(std::count(events().begin(), events().end(), "p.update"), 1);
    }
}

TEST_F(FrameStagesTest, ARoutineFailureNamesItsOwnerOnceWithACount) {
    auto booted = bootstrap(assets
                                .scene("S", R"({"objects": [
      {"name": "Holder", "children": [
        {"name": "T1", "components": [{"type": "Thrower"}]},
        {"name": "T2", "components": [{"type": "Thrower"}]}]}]})")
                                .library());
    Engine& e = *booted;
    e.loadSceneNow("S");
    // Both routines begin, wait a frame and throw, which gives each thrower a count of 1.
    for (int i = 0; i < 3; ++i)
        e.tick(kFrame);
    // Restarted each frame the same way, T1 fails again and again: still one line.
    for (int i = 0; i < 3; ++i) {
        Component* t1 = e.find("Holder/T1")->getComponent<Thrower>();
        // A finished routine cannot be resumed, so each round creates a new one. Three more
        // failures bring T1 to 1 + 3 = 4, while T2 stays at 1.
        t1->startRoutine(static_cast<Thrower*>(t1)->Fails());
        e.tick(kFrame);
    }
    std::vector<std::string> expected = {
        R"(Thrower.routine on "Holder/T1": the routine broke)",
        R"(Thrower.routine on "Holder/T2": the routine broke)",
    };
    // The whole log is compared, so a repeated line or any other message would fail here. The
    // repeats show only in the counts.
    EXPECT_EQ(Log::lines(), expected);
    ASSERT_EQ(e.failures().size(), 2u);
    EXPECT_EQ(e.failures()[0].count, 4u);
    EXPECT_EQ(e.failures()[1].count, 1u);
}

TEST_F(FrameStagesTest, LogsKeepTheirFirstLinesAndCountTheRest) {
    auto booted = bootstrap(assets.scene("S", R"({"objects": []})").library());
    Engine& e = *booted;
    // Three lines more than the log holds. The first ones are kept, so the last line kept has the
    // number kMaxLines - 1 and the dump reports 3 dropped.
    for (size_t i = 0; i < Log::kMaxLines + 3; ++i)
        Log::info("line " + std::to_string(i));
    for (size_t i = 0; i < ServiceLog::kMaxCalls + 5; ++i)
        e.services.record("audio", "play", std::to_string(i));
    EXPECT_EQ(Log::lines().size(), Log::kMaxLines);
    EXPECT_EQ(Log::lines().back(), "line " + std::to_string(Log::kMaxLines - 1));
    EXPECT_EQ(e.services.calls().size(), ServiceLog::kMaxCalls);
    auto dump = dumpEngine(e);
    EXPECT_EQ(dump["logDropped"], 3);
    EXPECT_EQ(dump["servicesDropped"], 5);
    // Clearing must reset the dropped count too, not only the lines.
    Log::clear();
    EXPECT_EQ(Log::dropped(), 0u);
}

} // namespace
} // namespace lh::test
