/*
 * Runs the whole game binary on a scripted drive and checks the JSON state it dumps. The fixture
 * writes the script into a temporary directory, starts the game with a store for that run, and
 * returns the parsed dump, from which the small helpers read objects and fields. The test plays
 * one script twice, requires equal dumps, and then checks that the truck really drove, braked and
 * recorded its calls.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

// The game binary, headless, on the driving fixture (the real truck template).
class DrivingRunnerTest : public ::testing::Test {
  protected:
    json run(const std::string& script, const std::string& name) {
        std::ofstream(dir / "script.json") << script;
        // The store file carries the name of the run, so the second run cannot pick up what the
        // first one saved in the same directory.
        GameRun r = runGame(dir, std::string("--assets ") + LONGHAUL_FIXTURES_DIR +
                                     "/driving --store " + (dir / (name + ".db")) + " --script " +
                                     (dir / "script.json") + " --seconds 8");
        EXPECT_EQ(r.code, 0) << r.err;
        for (auto& s : r.dump["services"])
            s.erase("time"); // real time differs between runs
        return r.dump;
    }
    static const json* object(const json& dump, const std::string& path) {
        return dumpedObject(dump, path);
    }
    static json field(const json& dump, const std::string& path, const std::string& type,
                      const std::string& name) {
        return dumpedField(dump, path, type, name);
    }
    TempDir dir{"lh-drive"};
};

TEST_F(DrivingRunnerTest, TheSameDriveTwiceGivesTheSameDump) {
    const char* script = R"([
      {"at": 0.1, "call": "VehicleController.StartEngine"},
      {"at": 0.2, "hold": "Vertical", "value": 1},
      {"at": 2.5, "hold": "Horizontal", "value": 0.5},
      {"at": 3.5, "release": "Horizontal"},
      {"at": 4.0, "move": "Crate", "position": [0, 4, 40]},
      {"at": 4.5, "dump": "driving"},
      {"at": 5.0, "release": "Vertical"},
      {"at": 5.0, "hold": "Brake", "value": 1},
      {"at": 6.0, "call": "DrivingControls.useScheme", "arg": "SteeringWheel"},
      {"at": 6.5, "call": "DrivingCamera.setDistance", "arg": 15}
    ])";
    json a = run(script, "a");
    json b = run(script, "b");
    // Two null dumps would compare equal, so an empty result has to be ruled out first.
    ASSERT_FALSE(a.is_null());
    EXPECT_EQ(a, b);

    // And the run did something worth comparing.
    const json& mid = a["snapshots"]["driving"];
    // The snapshot is taken at 4.5 s, half a second before the throttle is released, so the truck
    // must still be moving. Values read from `a` itself are from the end of the run, after braking
    // from 5 s on.
    EXPECT_GT(field(mid, "Truck", "VehicleController", "speed").get<float>(), 5.0f);
    EXPECT_FALSE(field(mid, "Truck", "Rigidbody", "sleeping").get<bool>());
    EXPECT_GT((*object(a, "Truck"))["position"][2].get<float>(), 20.0f);
    EXPECT_NEAR(field(a, "Truck", "VehicleController", "speed").get<float>(), 0.0f, 0.05f)
        << "braked to a stop";
    EXPECT_LT((*object(a, "Crate"))["position"][1].get<float>(), 1.0f) << "moved, then fell";
    EXPECT_EQ(a["statics"]["DrivingControls.scheme"], 1);
    std::vector<std::string> calls;
    for (auto& s : a["services"])
        if (s["service"] == "vehicle") calls.push_back(s["call"].get<std::string>());
    EXPECT_EQ(calls, (std::vector<std::string>{"StartEngine", "setScheme", "camera.distance"}));
}

} // namespace
} // namespace lh::test
