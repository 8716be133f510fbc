/*
 * Plays the game headless in a temporary directory and judges it by its exit code and the state it
 * dumps at the end. The parameterised suite seeds a settings store, replays one level's input
 * script and checks pay, unlocking and the log. The second test runs each level without a script
 * for 16 seconds and compares the dumped scene with that level's start points. Both go through
 * runGame with the same scene and asset options, and the store file on disk links the seeding to
 * the run.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/store/SettingsStore.h"
#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

// Each level played headless by its script in tests/scripts: board, start the engine, drive
// into the loading bay and then into the delivery point.
class LevelScripts : public ::testing::TestWithParam<int> {};

TEST_P(LevelScripts, CompletesTheLevel) {
    const int level = GetParam();
    TempDir dir("lh-level");
    {
        // The inner block destroys this store before runGame is called, so the seeding is finished
        // when the game opens the same file.
        SettingsStore s(dir / "store.db");
        s.setInt("Coin", 100);
        if (level >= 2) s.setInt("levels", level); // the level was unlocked to be played
    }
    GameRun r = runGame(dir, std::string("--scene 3rd_Scene --assets ") + LONGHAUL_ASSETS_DIR +
                                 " --level " + std::to_string(level) + " --mode 1 --store " +
                                 (dir / "store.db") + " --script " + LONGHAUL_SCRIPTS_DIR +
                                 "/level_" + std::to_string(level) + ".json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(dumpedShown(r.dump, "Canvas/CompleteUI"));
    EXPECT_EQ(r.dump["store"]["Coin"], 300) << "raised by 200";
    // Level 1 starts with no stored value and ends at 2, level 9 raises 9 to 10, and level 10
    // leaves 10 as it is.
    EXPECT_EQ(r.dump["store"]["levels"], level <= 9 ? level + 1 : 10);
    EXPECT_EQ(r.dump["log"], json::array({"Mode 1"})) << "no error in the log";
}

// Range excludes its end, so this yields levels 1 to 10.
INSTANTIATE_TEST_SUITE_P(AllTen, LevelScripts, ::testing::Range(1, 11));

// The opening of every level: after 16 s the intro is over and the objective panel is open.
TEST(LevelOpening, EveryLevelRunsItsIntroCleanly) {
    TempDir dir("lh-open");
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        GameRun r = runGame(dir, std::string("--scene 3rd_Scene --assets ") + LONGHAUL_ASSETS_DIR +
                                     " --level " + std::to_string(level) +
                                     " --mode 1 --seconds 16 --store " + (dir / "store.db"));
        // ASSERT ends the test at the first failed run, because the checks below need a usable
        // dump.
        ASSERT_EQ(r.code, 0) << r.err;
        const json& d = r.dump;
        EXPECT_EQ(d["log"], json::array());
        for (int i = 1; i <= 10; ++i)
            EXPECT_EQ(dumpedShown(d, "Levels/Level" + std::to_string(i)), i == level) << i;
        EXPECT_TRUE(dumpedShown(d, "Canvas/InstructionPanel"));
        EXPECT_EQ(dumpedShown(d, "Intro"), level == 3) << "level 3 keeps its intro object";
        EXPECT_TRUE(dumpedShown(d, level == 3 ? "Car1" : "Truck"));
        EXPECT_EQ(dumpedField(d, "Canvas/LevelLabel", "Text", "text"), " " + std::to_string(level));
        std::string n = std::to_string(level);
        const json& driver = (*dumpedObject(d, "Driver"))["position"];
        const json& start = (*dumpedObject(d, "StartPoints/Driver" + n))["position"];
        // Only x and z are compared; the height depends on the ground.
        for (int axis : {0, 2}) // he stands on the ground there
            EXPECT_NEAR(driver[axis].get<double>(), start[axis].get<double>(), 0.01);
        if (level != 3) {
            const json& truck = (*dumpedObject(d, "Truck"))["position"];
            const json& spot = (*dumpedObject(d, "StartPoints/Truck" + n))["position"];
            EXPECT_NEAR(truck[0].get<double>(), spot[0].get<double>(), 0.05);
            EXPECT_NEAR(truck[2].get<double>(), spot[2].get<double>(), 0.05);
        }
    }
}

} // namespace
} // namespace lh::test
