/*
 * Runs the game with --autoplay and judges it by its exit code, its final state dump and the last
 * line of its error output. The runs of one test share store.db in the fixture's temporary folder,
 * so what SettingsStore writes there beforehand, and what an earlier run saved, is what the next
 * run starts from.
 */
#include <gtest/gtest.h>

#include "platform/store/SettingsStore.h"
#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

// `--autoplay` on the menu scene: the autopilot clicks through the menu, then plays the level.
class AutopilotTest : public ::testing::Test {
  protected:
    GameRun autoplay(const std::string& scene, const std::string& extra) {
        return runGame(dir, "--scene " + scene + " --assets " + LONGHAUL_ASSETS_DIR +
                                " --autoplay --store " + (dir / "store.db") + " " + extra);
    }
    // Drops the trailing newlines, then keeps what follows the last one left: "a\nb\n" gives "b".
    // With a single line rfind returns npos, and npos + 1 wraps to 0, so the whole line is
    // returned.
    static std::string lastLine(const std::string& err) {
        std::string s = err.substr(0, err.find_last_not_of('\n') + 1);
        return s.substr(s.rfind('\n') + 1);
    }
    TempDir dir{"lh-autopilot"};
};

TEST_F(AutopilotTest, FromTheMenuPlaysTheChosenLevel) {
    // Opens level 2 before the run. The SettingsStore is a temporary, destroyed at the end of this
    // statement, before the game uses the same database.
    SettingsStore(dir / "store.db").setInt("levels", 2);
    GameRun menu = autoplay("2nd_Scene", "--level 2");
    ASSERT_EQ(menu.code, 0) << menu.err;
    EXPECT_EQ(menu.dump["scene"]["name"], "3rd_Scene");
    EXPECT_EQ(menu.dump["selections"],
              (json{{"level_No", 2}, {"BranticTruck_No", 1}, {"Mode_No", 1}}));
    EXPECT_TRUE(dumpedShown(menu.dump, "Canvas/CompleteUI"));
    EXPECT_EQ(menu.dump["store"]["levels"], 3) << "the delivery opened level 3";
    EXPECT_EQ(menu.dump["store"]["Coin"], 200);
    double menuTime = menu.dump["time"]["unscaled"].get<double>();

    // The same level started on the gameplay scene: the menu added its clicks and loading.
    SettingsStore(dir / "store.db").setInt("Coin", 0);
    // This run uses the store the menu run left, with Coin set back to 0, as both runs are
    // expected to report 200 coins.
    GameRun level = autoplay("3rd_Scene", "--level 2 --mode 1");
    ASSERT_EQ(level.code, 0) << level.err;
    double levelTime = level.dump["time"]["unscaled"].get<double>();
    EXPECT_GT(menuTime, levelTime + 3) << "the loading screen alone lasts 3 s";

    char expected[128];
    // The time comes from the run's own dump, so the reported line must agree with it to a
    // hundredth of a second.
    for (auto [run, t] : {std::pair{&menu, menuTime}, std::pair{&level, levelTime}}) {
        std::snprintf(expected, sizeof expected,
                      "longhaul: autoplay: level 2 completed at %.2f s "
                      "with 200 coins",
                      t);
        EXPECT_EQ(lastLine(run->err), expected);
    }
}

TEST_F(AutopilotTest, ALockedLevelEndsTheRunOnTheMenu) {
    GameRun r = autoplay("2nd_Scene", "--level 4");
    EXPECT_EQ(r.code, 1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the time after " at " is left open.
    EXPECT_EQ(lastLine(r.err).rfind("longhaul: autoplay: level 4 not completed (level 4 is locked)"
                                    " at ",
                                    0),
              0u)
        << r.err;
    EXPECT_EQ(r.dump["scene"]["name"], "2nd_Scene");
    EXPECT_TRUE(dumpedShown(r.dump, "Canvas/Levels_Panel"));
    EXPECT_EQ(r.dump["selections"]["Mode_No"], 1) << "it chose the mode on the way";
}

} // namespace
} // namespace lh::test
