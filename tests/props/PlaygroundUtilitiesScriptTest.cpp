#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/GameRun.h"

namespace lh::test {

// The kit playground's world utilities, played by named inputs and keys: the character runs
// through the sliding door and stops beyond it, runs on into the way to the hub scene, comes
// back through the hub's way home, is restarted by P, then dies in the dead zone and is
// restarted by the scene controller. Each stage is read from its snapshot.
class PlaygroundUtilities : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static TempDir dir("lh-playutil");
        run_ = new GameRun(
            runGame(dir, std::string("--scene Kit_Playground --assets ") + LONGHAUL_ASSETS_DIR +
                             " --script " + LONGHAUL_SCRIPTS_DIR +
                             "/kit_playground_utilities.json" + " --store " + (dir / "store.db")));
    }
    static void TearDownTestSuite() { delete run_, run_ = nullptr; }

    static const nlohmann::json& snap(const std::string& name) {
        return run_->dump["snapshots"][name];
    }
    static nlohmann::json position(const std::string& stage, const std::string& path) {
        const nlohmann::json* o = dumpedObject(snap(stage), path);
        return o ? (*o)["position"] : nlohmann::json();
    }
    static double leftLeafX(const std::string& stage) {
        return position(stage, "UtilityYard/Door/LeftDoor")[0].get<double>();
    }
    static std::string scene(const std::string& stage) {
        return snap(stage)["scene"]["name"].get<std::string>();
    }
    static int balls(const std::string& stage) {
        const auto& objs = snap(stage)["objects"];
        return int(std::count_if(objs.begin(), objs.end(),
                                 [](const auto& o) { return o["path"] == "SpawnedBall"; }));
    }
    static GameRun* run_;
};
GameRun* PlaygroundUtilities::run_ = nullptr;

TEST_F(PlaygroundUtilities, RunsCleanly) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    EXPECT_EQ(run_->dump["log"], nlohmann::json::array({"Killed by Dead Zone"}))
        << "nothing but the death the script asks for";
    EXPECT_TRUE(run_->dump["failures"].empty()) << run_->dump["failures"];
}

TEST_F(PlaygroundUtilities, TheDoorOpensAndClosesTheSpawnerSpawnsTheTargetPaces) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    // The leaf starts at x = -1 and opens to x = -3.
    struct Stage {
        const char* name;
        double lo, hi;
    };
    for (Stage s : {Stage{"doorShut", -1.0001, -0.9999}, Stage{"doorOpen", -3.0001, -2.99},
                    Stage{"inDoorway", -3.0001, -2.99}, Stage{"doorClosing", -2.99, -1.0001},
                    Stage{"doorClosed", -1.0001, -0.9999}}) {
        SCOPED_TRACE(s.name);
        EXPECT_GE(leftLeafX(s.name), s.lo);
        EXPECT_LE(leftLeafX(s.name), s.hi);
    }
    // Walked through: from one side of the door (z = -60) to the other.
    EXPECT_LT(position("doorShut", "Character")[2].get<double>(), -65);
    EXPECT_GT(position("doorClosed", "Character")[2].get<double>(), -55);

    // Meanwhile the spawner spawns and the target paces.
    EXPECT_EQ(balls("doorShut"), 0) << "its first ball comes at 2 s";
    EXPECT_GT(balls("doorClosed"), 1);
    EXPECT_LE(balls("doorClosed"), 4) << "each ball goes after 6 s";
    // Between its stops at x = -44 and -36 it goes both ways.
    double lo = 0, hi = -100;
    for (const char* s :
         {"doorShut", "doorOpen", "inDoorway", "doorClosing", "doorClosed", "back", "beforeP"}) {
        double x = position(s, "PacingTarget/Target")[0].get<double>();
        lo = std::min(lo, x), hi = std::max(hi, x);
        EXPECT_GT(x, -43.81) << s;
        EXPECT_LT(x, -36.19) << s;
    }
    EXPECT_LT(lo, -42);
    EXPECT_GT(hi, -38);
}

TEST_F(PlaygroundUtilities, TheHubAndBackThenPAndDeathRestart) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    EXPECT_EQ(scene("doorClosed"), "Kit_Playground");
    EXPECT_EQ(scene("inHub"), "Kit_Hub");
    EXPECT_EQ(dumpedObject(snap("inHub"), "UtilityYard"), nullptr);
    EXPECT_EQ(scene("back"), "Kit_Playground");
    EXPECT_NE(dumpedObject(snap("back"), "UtilityYard"), nullptr);

    // Then P, and later the character's death, restart the playground.
    auto fromStart = [](const char* stage) {
        nlohmann::json p = position(stage, "Character");
        return std::hypot(p[0].get<double>(), p[2].get<double>());
    };
    EXPECT_NEAR(fromStart("beforeP"), std::hypot(3, 3), 0.01) << "moved away";
    EXPECT_LT(fromStart("afterP"), 0.01) << "back at its start";
    EXPECT_EQ(dumpedField(snap("dead"), "Character", "ThirdPersonController", "IsDead"), true);
    EXPECT_EQ(dumpedField(snap("reborn"), "Character", "ThirdPersonController", "IsDead"), false);
    EXPECT_LT(fromStart("reborn"), 0.01);
    for (const char* s : {"afterP", "dead", "reborn"})
        EXPECT_EQ(scene(s), "Kit_Playground") << s;
}

} // namespace lh::test
