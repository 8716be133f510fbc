/*
 * Drives the scene controller with keys and with the player's death, and reads from the scene
 * itself whether it was loaded again. Each test switches on the controller's options, lets a frame
 * pass, and then renames the crate, since a fresh load brings the crate back under its own name.
 * Keys act within the frames that press them, while a death only schedules a reload, so the death
 * tests count time as well.
 */
#include <gtest/gtest.h>

#include "character/ThirdPersonController.h"
#include "platform/input/Input.h"
#include "props/PropsScene.h"
#include "props/SceneController.h"

namespace lh::test {
namespace {

class SceneControllerTest : public PropsScene {
  protected:
    SceneController& controller() { return comp<SceneController>("Controller"); }
    // A mark the scene file does not have: gone once the scene has been loaded again.
    void mark() { obj("Crate").name = "Marked"; }
    bool reloaded() { return !engine->find("Marked") && engine->find("Crate"); }
    // Held for one frame and let go for another, so the key is up again before anything else is
    // tried.
    void key(const char* k) {
        engine->servers().input->setKey(k, true);
        tick();
        engine->servers().input->setKey(k, false);
        tick();
    }
    bool quit() { return engine->services.count("app", "quit") > 0; }
};

TEST_F(SceneControllerTest, KeysReloadOrQuitOnlyWhereSwitchedOn) {
    struct Case {
        const char* key;
        bool resetOnP, exitOnEsc;
        bool reloads, quits;
    };
    for (Case c :
         {Case{"P", true, false, true, false}, Case{"P", false, true, false, false},
          Case{"Escape", false, true, false, true}, Case{"Escape", true, false, false, false},
          Case{"R", true, true, false, false}}) {
        SCOPED_TRACE(std::string(c.key) + (c.resetOnP ? " reset-on-P" : "") +
                     (c.exitOnEsc ? " exit-on-Esc" : ""));
        // A new engine for each case also starts with no quit calls counted, so one case's quit
        // cannot pass for the next one's.
        loadBoth();
        controller().ResetLevelWhenPressP = c.resetOnP;
        controller().ExitGameWhenPressEsc = c.exitOnEsc;
        tick();
        mark();
        key(c.key);
        EXPECT_EQ(reloaded(), c.reloads);
        EXPECT_EQ(quit(), c.quits);
        EXPECT_EQ(engine->activeSceneName(), "Utilities");
    }
    expectCleanLog();
}

TEST_F(SceneControllerTest, ThePlayersDeathReloadsOnceAfterTheDelay) {
    controller().ResetLevelWhenPlayerDie = true;
    tick();
    mark();
    comp<ThirdPersonController>("Player").IsDead = true;
    tick();
    EXPECT_TRUE(controller().isInvoking("ResetLevel"));
    // The delay is 4 s: 237 frames must leave the scene alone, and the three after them must bring
    // the reload.
    runFor(4 - 3.0 / 60);
    EXPECT_FALSE(reloaded()) << "early";
    runFor(3.0 / 60);
    ASSERT_TRUE(reloaded());
    // The new scene's player lives: nothing more is scheduled.
    EXPECT_FALSE(comp<SceneController>("Controller").isInvoking("ResetLevel"));
    EXPECT_FALSE(comp<ThirdPersonController>("Player").IsDead);
    expectCleanLog();
}

TEST_F(SceneControllerTest, DeathWithoutTheSwitchOrFrozenTimeDoesNotReload) {
    tick();
    mark();
    comp<ThirdPersonController>("Player").IsDead = true;
    runFor(5);
    EXPECT_FALSE(reloaded()) << "switched off";
    controller().ResetLevelWhenPlayerDie = true;
    tick();
    // The frame before this one sees the death with the switch on; only then does time stop, so
    // six seconds of frames must not use up the delay.
    engine->time.timeScale = 0;
    runFor(6);
    EXPECT_FALSE(reloaded()) << "time stands";
}

TEST_F(SceneControllerTest, PReloadsAtOnceWhileADeathReloadIsPending) {
    controller().ResetLevelWhenPlayerDie = true;
    controller().ResetLevelWhenPressP = true;
    tick();
    mark();
    comp<ThirdPersonController>("Player").IsDead = true;
    runFor(1);
    key("P");
    EXPECT_TRUE(reloaded());
    // The pending reload went with the old scene.
    obj("Crate").name = "Marked";
    // About 3 s of the delay were left when P was pressed, so 4 s would show a reload that had
    // outlived its scene.
    runFor(4);
    EXPECT_TRUE(engine->find("Marked"));
}

} // namespace
} // namespace lh::test
