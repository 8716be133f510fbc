/*
 * Runs the game with small scripts of drags, touches and mouse motion, and reads the effect from
 * the fields of TovInputSystem and the virtual joystick in the dumps. Snapshots taken by the
 * script's "dump" actions show the state during a gesture, and the final dump shows that it has
 * returned to rest. The last test gives malformed gestures and expects exit code 2 and one line of
 * error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

constexpr const char* kWalking = "Hud/MobileUI/Walking/";

// The game program headless on the kit HUD fixture (the game's own templates), with a script.
class RunnerGestures : public ::testing::Test {
  protected:
    // Writes the script into the test's folder, then starts the touch or the desktop HUD scene.
    // `extra` adds options such as --seconds, which sets the length of the run.
    GameRun run(const std::string& script, bool mobile, const std::string& extra = "") {
        std::ofstream(dir / "script.json") << script;
        return runGame(dir, std::string("--scene ") + LONGHAUL_FIXTURES_DIR + "/input_hud/" +
                                (mobile ? "Mobile.json" : "Desktop.json") + " --store " +
                                (dir / "store.db") + " --script " + (dir / "script.json") + " " +
                                extra);
    }
    // Reads numbers and booleans alike as a float, true being 1. For something else, such as null,
    // get<bool> throws, so the test fails instead of taking it for 0.
    static float input(const json& dump, const char* field) {
        json v = dumpedField(dump, "Hud", "TovInputSystem", field);
        return v.is_number() ? v.get<float>() : v.get<bool>() ? 1.0f : 0.0f;
    }
    TempDir dir{"lh-gestures"};
};

TEST_F(RunnerGestures, ADragHoldsTheStickThenLetsGo) {
    // The finger goes down at 0.5 s, arrives at 0.75 s and lifts at 1.75 s. The first dump, at 0.6
    // s, falls 40% of the way, about 24 of the 60 pixels; the second falls in the stay.
    GameRun r = run(R"([
      {"at": 0.5, "drag": "Hud/MobileUI/Walking/Joystick", "from": [0, 0], "to": [0, -60],
       "seconds": 0.25, "stay": 1},
      {"at": 0.6, "dump": "pushing"},
      {"at": 1.2, "dump": "held"}
    ])",
                    true);
    ASSERT_EQ(r.code, 0) << r.err;
    const json& s = r.dump["snapshots"];
    EXPECT_GT(input(s["pushing"], "MoveVertical"), 0.05f);
    EXPECT_LT(input(s["pushing"], "MoveVertical"), 0.5f) << "still on its way";
    EXPECT_FLOAT_EQ(input(s["held"], "MoveVertical"), 0.5f) << "60 of the 240 pixels up";
    EXPECT_EQ(
        dumpedField(s["held"], std::string(kWalking) + "Joystick", "JoystickVirtual", "IsPressed"),
        true);
    // Without --seconds the run lasts until the finger lifts: 0.5 + 0.25 + 1 s.
    EXPECT_GE(r.dump["time"]["unscaled"].get<double>(), 1.75);
    // Leaves a tenth of a second for the last frames, but would catch a run that goes on after the
    // finger lifts.
    EXPECT_LT(r.dump["time"]["unscaled"].get<double>(), 1.85);
    EXPECT_EQ(input(r.dump, "MoveVertical"), 0.0f);
    EXPECT_EQ(
        dumpedField(r.dump, std::string(kWalking) + "Joystick", "JoystickVirtual", "IsPressed"),
        false);
}

TEST_F(RunnerGestures, TouchesPressWhatIsShownWhereTheyLand) {
    // Two fingers land at the same moment; the first touch names none and gets finger 0, so the
    // second must name another. The dump at 0.75 s is halfway through the jump press, and the one
    // at 1.5 s comes after its end at 1 s.
    GameRun r = run(R"([
      {"at": 0.5, "touch": "Hud/MobileUI/Walking/JumpButton", "seconds": 0.5},
      {"at": 0.5, "touch": "Hud/MobileUI/Walking/AimingButton", "finger": 1},
      {"at": 0.75, "dump": "jumping"},
      {"at": 1.5, "dump": "after"}
    ])",
                    true);
    ASSERT_EQ(r.code, 0) << r.err;
    const json& s = r.dump["snapshots"];
    EXPECT_EQ(input(s["jumping"], "PressedJump"), 1.0f);
    EXPECT_EQ(input(s["after"], "PressedJump"), 0.0f);
    // The aim button is hidden for an unarmed character: the touch lands on the area below.
    EXPECT_EQ(input(s["jumping"], "PressedAiming"), 0.0f);
}

TEST_F(RunnerGestures, DraggingTheTouchAreaTurnsTheCamera) {
    // The drag ends at 1 s, but the run is kept going to 1.5 s so that the final dump can show the
    // rotation back at zero.
    GameRun r = run(R"([
      {"at": 0.5, "drag": "Hud/MobileUI/Touch", "from": [0, 0], "to": [100, -50], "seconds": 0.5},
      {"at": 0.75, "dump": "turning"}
    ])",
                    true, "--seconds 1.5");
    ASSERT_EQ(r.code, 0) << r.err;
    // A thirtieth of the way a frame, divided by five; up the screen is positive.
    const json& s = r.dump["snapshots"]["turning"];
    // Half a second is 30 frames, so a frame moves 100 / 30 = 3.33 pixels across, and a fifth of
    // that is 0.67; the 50 pixels up give 0.33.
    EXPECT_NEAR(input(s, "RotateHorizontal"), 100.0 / 30 / 5, 0.05);
    EXPECT_NEAR(input(s, "RotateVertical"), 50.0 / 30 / 5, 0.05);
    EXPECT_EQ(input(r.dump, "RotateHorizontal"), 0.0f);
}

TEST_F(RunnerGestures, MouseMotionDrivesTheRotateAxes) {
    // Without "seconds" the motion arrives whole in one frame: 30 pixels at 0.1 give 3. Spread
    // over half a second, 60 pixels make 2 in each of 30 frames, which gives 0.2.
    GameRun r = run(R"([
      {"at": 0.5, "mouse": [30, -20]},
      {"at": 0.51, "dump": "moved"},
      {"at": 1, "mouse": [60, 0], "seconds": 0.5},
      {"at": 1.2, "dump": "spread"}
    ])",
                    false, "--seconds 2");
    ASSERT_EQ(r.code, 0) << r.err;
    const json& s = r.dump["snapshots"];
    EXPECT_FLOAT_EQ(input(s["moved"], "RotateHorizontal"), 3) << "30 pixels at 0.1";
    EXPECT_FLOAT_EQ(input(s["moved"], "RotateVertical"), 2) << "up is positive";
    EXPECT_NEAR(input(s["spread"], "RotateHorizontal"), 0.2, 1e-4) << "two pixels a frame";
    EXPECT_EQ(input(r.dump, "RotateHorizontal"), 0.0f);
}

// Counts newlines, so an error of one finished line gives 1.
size_t lines(const std::string& err) {
    return size_t(std::count(err.begin(), err.end(), '\n'));
}

TEST_F(RunnerGestures, BadGesturesExitTwoWithOneLine) {
    // `mention` is the part of the message that points to the fault. The cases cover missing,
    // malformed and out-of-range values, unknown keys, objects that are absent or have no
    // rectangle, and a finger used twice.
    struct Case {
        const char* script;
        const char* mention;
    } cases[] = {
        {R"([{"at": 0, "drag": "Hud/MobileUI/Touch", "from": [0, 0]}])",
         "action 0 (drag): needs \"from\" and \"to\""},
        {R"([{"at": 0, "drag": "Hud/MobileUI/Touch", "from": [0, 0], "to": [1, 2, 3]}])",
         "\"to\" must be [x, y] pixels"},
        {R"([{"at": 0, "drag": "Hud/MobileUI/Touch", "from": [0, 1e6], "to": [0, 0]}])",
         "within 100000 pixels"},
        {R"([{"at": 0, "drag": "Hud/MobileUI/Touch", "from": [0, 0], "to": [0, 0],
              "seconds": -1}])",
         "\"seconds\" must be a number of seconds"},
        {R"([{"at": 0, "drag": "Player", "from": [0, 0], "to": [0, 0]}])",
         "object \"Player\" has no widget rectangle"},
        {R"([{"at": 0, "touch": "Hud/Nowhere"}])", "action 0 (touch): no object \"Hud/Nowhere\""},
        {R"([{"at": 0, "touch": "Hud/MobileUI/Touch", "finger": 10}])",
         "\"finger\" must be an integer from 0 to 9"},
        {R"([{"at": 0, "touch": "Hud/MobileUI/Touch", "from": [0, 0]}])", "unknown key \"from\""},
        {R"([{"at": 0, "touch": "Hud/MobileUI/Touch", "seconds": 1},
             {"at": 0.5, "touch": "Hud/MobileUI/Touch"}])",
         "action 1 (touch): finger 0 is still down"},
        {R"([{"at": 0, "mouse": "x"}])", "\"mouse\" (the motion) must be [x, y] pixels"},
        {R"([{"at": 0, "mouse": [1, 1], "stay": 1}])", "unknown key \"stay\""},
    };
    for (const Case& c : cases) {
        // One second is long enough to reach the action at 0.5 s, where finger 0 is still held by
        // the touch that began at 0.
        GameRun r = run(c.script, true, "--seconds 1");
        EXPECT_EQ(r.code, 2) << c.script;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.script << " -> " << r.err;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
    }
}

} // namespace
} // namespace lh::test
