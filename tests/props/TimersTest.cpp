/*
 * Runs the fixture's timers to just before and just after they are due, and checks through the
 * scene what each has done. Cases that share a test reload the scene first, since a timer that has
 * acted leaves its object gone, inactive or with a ball made. Balls are counted by name, so
 * spawners that are not under test are switched off.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "props/AutoDisable.h"
#include "props/AutoInstantiate.h"
#include "props/PropsScene.h"

namespace lh::test {
namespace {

using TimersTest = PropsScene;

// Each timer of the fixture and what it has done once it is due: "Doomed" goes after 1 s,
// "Fading" turns itself off after 1 s, "OneShot" makes one ball after 1 s.
struct Timer {
    const char* name;
    // Takes the fixture as an argument, so the table can stand outside the tests and ask whichever
    // scene is loaded at the time.
    std::function<bool(TimersTest&)> done;
};
const Timer kTimers[] = {
    {"Doomed", [](TimersTest& t) { return !t.engine->find("Doomed"); }},
    {"Fading", [](TimersTest& t) { return !t.obj("Fading").activeSelf(); }},
    {"OneShot", [](TimersTest& t) { return t.count("SpawnedBall") == 1; }},
};

TEST_F(TimersTest, EachActsOnceItsSecondIsUp) {
    for (const Timer& c : kTimers) {
        SCOPED_TRACE(c.name);
        loadBoth();
        obj("Spawner").setActive(false); // its balls would be counted
        // About 58 frames, or 0.967 s; the three frames run next bring it to about 1.017 s.
        runFor(1 - 2.0 / 60);
        EXPECT_FALSE(c.done(*this)) << "early";
        runFor(3.0 / 60);
        EXPECT_TRUE(c.done(*this));
    }
    expectCleanLog();
}

TEST_F(TimersTest, NoneMovesOnWhileTimeStands) {
    for (const Timer& c : kTimers) {
        SCOPED_TRACE(c.name);
        loadBoth();
        obj("Spawner").setActive(false);
        runFor(0.5);
        engine->time.timeScale = 0;
        // runFor counts unscaled time, so this ends although the scaled clock stands still.
        runFor(3);
        EXPECT_FALSE(c.done(*this)) << "frozen";
        engine->time.timeScale = 1;
        // 0.5 + 0.4 makes 0.9 s of scaled time; the last 0.2 s carry it to 1.1 s, past the second.
        runFor(0.4);
        EXPECT_FALSE(c.done(*this)) << "half a second of scaled time has passed";
        runFor(0.2);
        EXPECT_TRUE(c.done(*this));
    }
}

TEST_F(TimersTest, ADestroyedTimerIsDroppedWithItsObject) {
    for (const char* name : {"Fading", "OneShot", "Spawner"}) {
        SCOPED_TRACE(name);
        loadBoth();
        for (const char* spawner : {"Spawner", "OneShot"})
            if (spawner != std::string(name)) obj(spawner).setActive(false);
        tick(); // first frame: scheduled
        Component* timer = obj(name).components().front().get();
        // Without a call pending here, the absence of a ball later would prove nothing.
        ASSERT_TRUE(
            timer->isInvoking(name == std::string("Fading") ? "Disable" : "InstantiatePrefab"));
        engine->destroy(obj(name));
        // Long enough to pass both the 1 s timers and the repeating spawner's first ball at 2 s.
        runFor(4);
        EXPECT_EQ(count("SpawnedBall"), 0);
        EXPECT_TRUE(engine->failures().empty());
    }
    expectCleanLog();
}

TEST_F(TimersTest, DisablingHappensOnceEvenWhenTheObjectComesBack) {
    runFor(1.1);
    ASSERT_FALSE(obj("Fading").activeSelf());
    obj("Fading").setActive(true);
    // Well over another second, so a timer started afresh by the reactivation would show.
    runFor(3);
    EXPECT_TRUE(obj("Fading").activeSelf());
    EXPECT_FALSE(comp<AutoDisable>("Fading").isInvoking("Disable"));
}

TEST_F(TimersTest, ARepeatingSpawnerSpawnsAtItsTimesWhileItIsActive) {
    obj("OneShot").setActive(false);
    // The first ball at 2 s, then one a second.
    struct Step {
        double until;
        int balls;
    };
    // The times lie 0.05 s, three frames, to either side of a spawn.
    for (Step s : {Step{1.95, 0}, Step{2.05, 1}, Step{2.95, 1}, Step{3.05, 2}, Step{4.05, 3}}) {
        runUntil(s.until);
        EXPECT_EQ(count("SpawnedBall"), s.balls) << "at " << s.until << " s";
    }
    obj("Spawner").setActive(false);
    runUntil(6.05);
    EXPECT_EQ(count("SpawnedBall"), 3) << "none while it is off";
    // The beats at 5 s and 6 s passed without a ball. The one at 7 s spawns again, whereas a fresh
    // 2 s wait would last until 8.05 s.
    obj("Spawner").setActive(true);
    runUntil(7.05);
    EXPECT_EQ(count("SpawnedBall"), 4) << "and on again on its beat";
    // Where it stands, as it stands.
    SceneObject* ball = nullptr;
    for (SceneObject* r : engine->roots())
        if (r->name == "SpawnedBall") ball = r;
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR(ball->position().x, 30, 1e-3);
    EXPECT_NEAR(ball->position().z, 10, 1e-3);
    expectCleanLog();
}

TEST_F(TimersTest, ARepeatingSpawnerNeedsATimeBetweenSpawns) {
    auto bad = std::string(R"({"format": 1, "objects": [{"name": "S", "components": [
        {"type": "AutoInstantiate", "Prefab": "SpawnedBall", "Repeat": true, "RepeatingTime": 0}]}]})");
    TempDir dir("lh-spawner");
    std::string file = (dir / "Bad.json");
    std::ofstream(file) << bad;
    try {
        loadFile(file);
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        // The message has to name the component and the field, so that the faulty entry can be
        // found in the scene file.
        EXPECT_NE(std::string(e.what()).find("AutoInstantiate.RepeatingTime"), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace lh::test
