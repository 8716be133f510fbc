#include <gtest/gtest.h>

#include <fstream>

#include "platform/store/SettingsStore.h"

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

// The autopilot clicks through the menu to every level, as a player with all ten open would,
// and drives it on the physics from the start to the delivery point.
TEST(Autoplay, DrivesEveryLevelToItsDeliveryFromTheMenu) {
    TempDir dir("lh-autoplay");
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        std::string store = dir / ("store" + std::to_string(level) + ".db");
        SettingsStore(store).setInt("levels", 10);
        GameRun r =
            runGame(dir, std::string("--scene 2nd_Scene --assets ") + LONGHAUL_ASSETS_DIR +
                             " --level " + std::to_string(level) + " --autoplay --store " + store);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.err.find("autoplay: level " + std::to_string(level) + " completed at "),
                  std::string::npos)
            << r.err;
        EXPECT_TRUE(dumpedShown(r.dump, "Canvas/CompleteUI"));
        EXPECT_EQ(r.dump["store"]["Coin"], 200);
        EXPECT_EQ(r.dump["log"], json::array({"Mode 1"}));
        EXPECT_EQ(r.dump["scene"]["name"], "3rd_Scene");
        EXPECT_LT(r.dump["time"]["unscaled"].get<double>(), 245)
            << "a few minutes of driving at most";
    }
}

TEST(Autoplay, ALevelThatCannotBeCompletedExitsOne) {
    TempDir dir("lh-autoplay");
    // No finish for level 11: the truck stays held. The option refuses 11; a script may set it.
    std::ofstream(dir / "eleven.json")
        << R"([{"at": 0, "set": "MenuUI__Managar.level_No", "value": 11}])";
    GameRun r = runGame(dir, std::string("--scene 3rd_Scene --assets ") + LONGHAUL_ASSETS_DIR +
                                 " --mode 1 --autoplay --store " + (dir / "store.db") +
                                 " --script " + (dir / "eleven.json"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("autoplay: level 11 not completed (out of time) at 300.00 s with 0 coins"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(dumpedShown(r.dump, "Canvas/CompleteUI"));
}

} // namespace
} // namespace lh::test
