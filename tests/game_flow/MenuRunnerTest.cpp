#include <gtest/gtest.h>

#include <fstream>

#include "platform/store/SettingsStore.h"
#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

// The game program, headless on the game's own assets, with a seeded progress store.
class MenuRunnerTest : public ::testing::Test {
  protected:
    void seed(std::initializer_list<std::pair<const char*, int>> values) {
        SettingsStore s(tmp / "store.db");
        for (auto& [k, v] : values)
            s.setInt(k, v);
    }
    int run(const std::string& scriptFile, const std::string& extra) {
        GameRun r = runGame(tmp, std::string("--scene 2nd_Scene --assets ") + LONGHAUL_ASSETS_DIR +
                                     " --store " + (tmp / "store.db") + " --script " + scriptFile +
                                     " " + extra);
        dump = r.dump;
        err = r.err;
        return r.code;
    }
    TempDir tmp{"lh-menu-run"};
    json dump;
    std::string err;
};

// Play, buy truck 2 with 600 coins, select it, mode one, level 2: the gameplay scene after 3 s.
// Level 2 is opened in the seed so its button can be clicked.
TEST_F(MenuRunnerTest, FromTheMenuToLevelTwo) {
    seed({{"Coin", 600}, {"levels", 2}});
    ASSERT_EQ(run(LONGHAUL_SCRIPTS_DIR "/menu_to_level2.json", "--seconds 6.5"), 0) << err;
    const json& before = dump["snapshots"]["justBeforeThreeSeconds"];
    EXPECT_EQ(before["scene"]["name"], "2nd_Scene");
    EXPECT_EQ(dump["scene"]["name"], "3rd_Scene");
    EXPECT_EQ(dump["scene"]["index"], 1);
    EXPECT_EQ(dump["selections"]["level_No"], 2);
    EXPECT_EQ(dump["selections"]["Mode_No"], 1);
    EXPECT_EQ(dump["selections"]["BranticTruck_No"], 2);
    // The gameplay run starts with touch-button controls: "control" 0.
    EXPECT_EQ(dump["store"], (json{{"Coin", 100}, {"Truck1", 1}, {"control", 0}, {"levels", 2}}));
    EXPECT_EQ(dump["materials"]["TruckMat"], "truck2_paint");
    EXPECT_EQ(dumpedField(dump, "Truck", "MeshRenderer", "material"), "TruckMat")
        << "the truck in play wears the showroom's shared material";
    EXPECT_TRUE(dump["log"].empty()) << dump["log"];
}

TEST_F(MenuRunnerTest, QuittingEndsTheRunWithThatFrame) {
    std::ofstream(tmp / "quit.json")
        << R"([{"at": 0.5, "click": "Canvas/Main_Panel/Exit"}, {"at": 1, "click": "Canvas/Quit_Panel/Yes"}])";
    ASSERT_EQ(run(tmp / "quit.json", "--seconds 10"), 0) << err;
    size_t quits = 0;
    for (auto& c : dump["services"])
        quits += c["service"] == "app" && c["call"] == "quit";
    EXPECT_EQ(quits, 1u);
    // The click lands in the frame after 1 s; the run ends with that frame.
    EXPECT_NEAR(dump["time"]["unscaled"].get<double>(), 1.0 + 1.0 / 60, 1e-3);
}

} // namespace
} // namespace lh::test
