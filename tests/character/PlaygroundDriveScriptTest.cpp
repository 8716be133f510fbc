/*
 * Plays the game once with a script of inputs and judges the drive from the snapshots in its dump.
 * The suite setup starts that run and keeps the result in a static shared by the cases, which read
 * it through small helpers that find an object or a field in a stage by name. The cases first
 * assert an exit code of 0, since the stages mean little after a failed run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

// The kit playground played by named inputs only: walk to the car, drive it, leave it, walk to
// the motorcycle, ride it, leave it. Each stage is read from its snapshot.
class PlaygroundDrive : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Its own store: the suite's cases run as parallel processes, one store each.
        static TempDir dir("lh-playdrive");
        run_ = new GameRun(runGame(dir, std::string("--scene Kit_Playground --assets ") +
                                            LONGHAUL_ASSETS_DIR + " --script " +
                                            LONGHAUL_SCRIPTS_DIR + "/kit_playground_drive.json" +
                                            " --store " + (dir / "store.db")));
    }
    static void TearDownTestSuite() { delete run_, run_ = nullptr; }

    // A stage missing from the dump comes back as null instead of throwing, which is why the drive
    // loop checks for null before reading on.
    static const json& snap(const std::string& name) { return run_->dump["snapshots"][name]; }
    static json tpc(const std::string& stage, const std::string& field) {
        return dumpedField(snap(stage), "Character", "ThirdPersonController", field);
    }
    // A set reference is dumped as an object with a "ref" name; otherwise the result is empty,
    // which the stage table uses for no vehicle.
    static std::string inArea(const std::string& stage) {
        json ref = tpc(stage, "VehicleInArea");
        return ref.is_object() ? ref["ref"].get<std::string>() : "";
    }
    // Gives null when the snapshot lacks the object.
    static json at(const std::string& stage, const std::string& path, const char* key) {
        const json* o = dumpedObject(snap(stage), path);
        return o ? (*o)[key] : json();
    }
    // Distance over the ground from x and z alone, so a difference in height does not count.
    static double flat(const json& a, const json& b) {
        return std::hypot(a[0].get<double>() - b[0].get<double>(),
                          a[2].get<double>() - b[2].get<double>());
    }
    // The smaller angle between two headings, 0 to 180: from 350 to 10 the difference is 340,
    // which gives 20.
    static double turned(double fromDeg, double toDeg) {
        double d = std::fmod(std::fabs(toDeg - fromDeg), 360.0);
        return d > 180 ? 360 - d : d;
    }
    static GameRun* run_;
};
GameRun* PlaygroundDrive::run_ = nullptr;

TEST_F(PlaygroundDrive, RunsCleanly) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    EXPECT_EQ(run_->dump["log"], json::array()) << "no error or failure in the log";
    EXPECT_TRUE(run_->dump["failures"].empty()) << run_->dump["failures"];
    // Each snapshot is checked as well as the final dump, so a failure is tied to the stage at
    // which it shows.
    for (auto& [name, s] : run_->dump["snapshots"].items()) {
        EXPECT_EQ(s["log"], json::array()) << name;
        EXPECT_TRUE(s["failures"].empty()) << name << ": " << s["failures"];
    }
}

TEST_F(PlaygroundDrive, BoardsOnlyInTheAreaAndLeavesOnFoot) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    struct Stage {
        const char* name;
        bool driving;
        const char* area;
    };
    // The area alone must not mean driving: at the car the reference is set but IsDriving is still
    // false, and leaving clears both.
    for (const Stage& s : {Stage{"start", false, ""}, Stage{"atCar", false, "KitCar"},
                           Stage{"inCar", true, "KitCar"}, Stage{"carLeft", false, ""},
                           Stage{"atBike", false, "KitMotorcycle"},
                           Stage{"onBike", true, "KitMotorcycle"}, Stage{"bikeLeft", false, ""}}) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(tpc(s.name, "IsDriving"), s.driving);
        EXPECT_EQ(inArea(s.name), s.area);
    }
    // On foot again beside the vehicle it left, standing upright on the ground.
    for (const char* stage : {"carLeft", "bikeLeft"}) {
        SCOPED_TRACE(stage);
        json pos = at(stage, "Character", "position"), rot = at(stage, "Character", "rotation");
        EXPECT_NEAR(pos[1].get<double>(), 0, 0.1);
        EXPECT_NEAR(rot[0].get<double>(), 0, 0.5);
        EXPECT_NEAR(rot[2].get<double>(), 0, 0.5);
    }
    EXPECT_LT(flat(at("carLeft", "Character", "position"), at("carLeft", "KitCar", "position")), 5);
    EXPECT_LT(
        flat(at("bikeLeft", "Character", "position"), at("bikeLeft", "KitMotorcycle", "position")),
        5);
}

TEST_F(PlaygroundDrive, TheCarIsDrivenAHundredMetresAndTurns) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    json start = at("inCar", "KitCar", "position"), last = start;
    double travelled = 0, turn = 0, heading = at("inCar", "KitCar", "rotation")[1].get<double>();
    for (int i = 0; i < 42; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "drive%02d", i);
        SCOPED_TRACE(name);
        ASSERT_FALSE(snap(name).is_null());
        EXPECT_EQ(tpc(name, "IsDriving"), true);
        json pos = at(name, "KitCar", "position");
        EXPECT_NEAR(pos[1].get<double>(), start[1].get<double>(), 0.3) << "on its wheels";
        // Straight lines between samples are added, so a curve counts for no more than its true
        // length and the hundred metres are a lower bound.
        travelled += flat(last, pos);
        last = pos;
        // The largest turn from the first heading is kept, so steering back later does not undo
        // it.
        turn = std::max(turn, turned(heading, at(name, "KitCar", "rotation")[1].get<double>()));
        // The rider sits in it.
        EXPECT_LT(flat(pos, at(name, "Character", "position")), 1.5);
    }
    EXPECT_GE(travelled, 100) << "metres along the way, sampled every half second";
    EXPECT_GT(turn, 90);
    EXPECT_LT(
        flat(at("carLeft", "KitMotorcycle", "position"), at("start", "KitMotorcycle", "position")),
        0.05)
        << "the drive kept clear of the motorcycle";
}

TEST_F(PlaygroundDrive, TheMotorcycleIsRiddenAndTurns) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    json start = at("onBike", "KitMotorcycle", "position");
    json end = at("ride02", "KitMotorcycle", "position");
    EXPECT_GT(flat(start, end), 1.5);
    EXPECT_GT(turned(at("onBike", "KitMotorcycle", "rotation")[1].get<double>(),
                     at("ride02", "KitMotorcycle", "rotation")[1].get<double>()),
              5);
    // The character must still be riding at each stage, so the movement above is not that of a
    // motorcycle left on its own.
    for (const char* stage : {"ride00", "ride01", "ride02"}) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(tpc(stage, "IsDriving"), true);
    }
}

} // namespace
} // namespace lh::test
