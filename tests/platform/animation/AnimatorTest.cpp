/*
 * Checks when an animator's state clock advances, with a table of cases run through a freshly
 * booted engine each. Each case puts a controllerless animator into a state, sets its speed, its
 * enabled flag, its object's active flag and the time scale, and then ticks a fixed number of
 * frames.
 */
#include <gtest/gtest.h>

#include "platform/Bootstrap.h"
#include "platform/animation/Animator.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

// The animation server steps the state clock of running animators only, on scaled time.
TEST(Animator, TheStateClockRunsInTheAnimationStageWhileTheAnimatorRuns) {
    registerTestTypes();
    struct Case {
        const char* what;
        bool active, enabled;
        // While the animator runs, this is 30 / 60 s times timeScale times speed: at speed 2 it is
        // 0.5 * 1 * 2 = 1.0.
        float timeScale, speed, after30Frames;
    } cases[] = {
        {"running", true, true, 1, 1, 0.5f},  {"twice as fast", true, true, 1, 2, 1.0f},
        {"frozen time", true, true, 0, 1, 0}, {"object hidden", false, true, 1, 1, 0},
        {"disabled", true, false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempAssets assets;
        auto booted = bootstrap(assets
                                    .scene("S", R"({"objects": [
          {"name": "Gate", "components": [{"type": "Animator"}]}]})")
                                    .library());
        Engine& e = *booted;
        e.loadSceneNow("S");
        auto& a = *e.find("Gate")->getComponent<Animator>();
        // The state is set while the animator still runs, so the hidden and disabled cases show a
        // clock that stands still in "Open", not an animator that never got a state.
        a.play("Open");
        a.speed = c.speed;
        a.setEnabled(c.enabled);
        e.find("Gate")->setActive(c.active);
        e.time.timeScale = c.timeScale;
        for (int i = 0; i < 30; ++i)
            e.tick(1.0f / 60);
        EXPECT_NEAR(a.stateTime, c.after30Frames, 1e-4);
        EXPECT_EQ(a.state, "Open");
    }
}

} // namespace
} // namespace lh::test
