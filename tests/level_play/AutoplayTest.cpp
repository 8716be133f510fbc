#include <gtest/gtest.h>

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

GameRun autoplay(const TempDir& dir, int level) {
    return runGame(dir, std::string("--scene 3rd_Scene --assets ") + LONGHAUL_ASSETS_DIR +
                            " --level " + std::to_string(level) + " --mode 1 --autoplay --store " +
                            (dir / ("store" + std::to_string(level) + ".db")));
}

// The autopilot drives every level on the physics from the start to the delivery point.
TEST(Autoplay, DrivesEveryLevelToItsDelivery) {
    TempDir dir("lh-autoplay");
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        GameRun r = autoplay(dir, level);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(dumpedShown(r.dump, "Canvas/CompleteUI"));
        EXPECT_EQ(r.dump["store"]["Coin"], 200);
        EXPECT_EQ(r.dump["log"], json::array({"Mode 1"}));
        EXPECT_LT(r.dump["time"]["unscaled"].get<double>(), 120)
            << "a few minutes of driving at most";
    }
}

TEST(Autoplay, ALevelThatCannotBeCompletedExitsOne) {
    TempDir dir("lh-autoplay");
    GameRun r = autoplay(dir, 11); // no finish for level 11: the truck stays held
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("autoplay: level 11 not completed"), std::string::npos) << r.err;
    EXPECT_FALSE(dumpedShown(r.dump, "Canvas/CompleteUI"));
}

} // namespace
} // namespace lh::test
