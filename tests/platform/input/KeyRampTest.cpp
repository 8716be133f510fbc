/*
 * Checks how held keys turn into axis values, how values set by name bypass that, and what a
 * bindings file logs or writes back. The fixture boots an engine on a temporary bindings file, and
 * run() plays frames by ramping the keys and then ending the frame. Key and axis state lives in
 * the engine's Input, so one call starts from what the last one left, while the file checks boot a
 * new engine for each entry.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

// Keys ramp at 2 units/s up and 4 back; "Snappy" also drops to 0 on a reversal; "Dead" has no
// gravity (back at once) and reads 0 below 0.3; "Plain" has no ramp.
constexpr const char* kBindings = R"({
  "Ramp": {"positive": ["D"], "negative": ["A"], "sensitivity": 2, "gravity": 4},
  "Snappy": {"positive": ["D"], "negative": ["A"], "sensitivity": 2, "gravity": 4, "snap": true},
  "Dead": {"positive": ["D"], "negative": ["A"], "sensitivity": 2, "dead": 0.3},
  "Plain": {"positive": ["D"], "negative": ["A"]}
})";

class KeyRamp : public ::testing::Test {
  protected:
    void SetUp() override {
        // Log is reached through static calls and may still hold lines from earlier tests; emptied
        // here, it shows just what this start logs.
        Log::clear();
        assets.write("input.json", kBindings);
        engine = bootstrap(assets.library(R"({"scenes": []})"));
        in = engine->servers().input;
        ASSERT_TRUE(Log::lines().empty()) << Log::lines()[0];
    }
    // Frames of 0.1 s.
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            in->rampKeys(0.1f);
            in->endOfFrame();
        }
    }

    TempAssets assets;
    // Declared after assets, so it is destroyed before them.
    std::unique_ptr<Engine> engine;
    Input* in = nullptr;
};

TEST_F(KeyRamp, KeysMoveTheValueAtTheirRates) {
    // Rows run in order on one Input, so each starts from the values the row above left. At 0.1 s
    // a frame the ramp adds 0.2 and gravity takes 0.4: Snappy goes from -0.6 to -0.2 while both
    // keys cancel, then drops to 0 and reaches 0.2 once D alone is held.
    struct Step {
        const char* what;
        const char* key; // pressed (or released with a leading '-') before the frames
        int frames;
        float ramp, snappy, dead, plain;
    } steps[] = {
        {"a press moves by the sensitivity", "D", 1, 0.2f, 0.2f, 0, 1},
        {"held, it grows", "", 2, 0.6f, 0.6f, 0.6f, 1},
        {"and stops at 1", "", 5, 1, 1, 1, 1},
        {"released, gravity brings it back", "-D", 1, 0.6f, 0.6f, 0, 0},
        {"other direction: from where it is, or from 0 with snap", "A", 1, 0.4f, -0.2f, 0, -1},
        {"reversal keeps on", "", 2, 0, -0.6f, -0.6f, -1},
        {"both held cancel: gravity", "D", 1, 0, -0.2f, 0, 0},
        {"one left: snap drops to 0 first", "-A", 1, 0.2f, 0.2f, 0, 1},
        {"all released: back to exactly 0", "-D", 1, 0, 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        std::string k = s.key;
        // An empty key leaves the held keys as they are; "-D" is cut to "D" and sent as a release.
        if (!k.empty()) in->setKey(k[0] == '-' ? k.substr(1) : k, k[0] != '-');
        run(s.frames);
        EXPECT_NEAR(Input::getAxis("Ramp"), s.ramp, 1e-5);
        EXPECT_NEAR(Input::getAxis("Snappy"), s.snappy, 1e-5);
        EXPECT_NEAR(Input::getAxis("Dead"), s.dead, 1e-5);
        EXPECT_NEAR(Input::getAxis("Plain"), s.plain, 1e-5);
    }
}

// Values set by name (scripts, the autopilot) are exact at once; the buttons follow the keys.
TEST_F(KeyRamp, ValuesSetByNameAndButtonsDoNotRamp) {
    in->setValue("Ramp", 0.7f);
    EXPECT_EQ(Input::getAxis("Ramp"), 0.7f);
    // Back to 0, or the ramp checked at the end would start from 0.7 and not give 0.2 after one
    // frame.
    in->setValue("Ramp", 0);
    in->setKey("D", true);
    EXPECT_TRUE(Input::getButton("Ramp")) << "held the frame the key goes down";
    EXPECT_TRUE(Input::getButtonDown("Ramp"));
    EXPECT_EQ(Input::getAxisRaw("Ramp"), 1) << "the raw value is the keys' at once";
    run(1);
    EXPECT_NEAR(Input::getAxis("Ramp"), 0.2f, 1e-5);
}

TEST(KeyRampFile, RatesAreCheckedAndWrittenBack) {
    struct Case {
        const char* entry;
        const char* says; // empty: taken
    } cases[] = {
        {R"({"positive": ["D"], "sensitivity": -1})", "sensitivity: expected a number of at least"},
        {R"({"positive": ["D"], "gravity": "fast"})", "gravity: expected a number, got"},
        {R"({"positive": ["D"], "dead": 1})", "dead: expected a number from 0 to below 1"},
        {R"({"positive": ["D"], "snap": 1})", "snap: expected true or false"},
        {R"({"positive": ["D"], "sensitivity": 3, "gravity": 2.5, "dead": 0.1, "snap": true})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Log::clear();
        TempAssets assets;
        assets.write("input.json", std::string(R"({"X": )") + c.entry + "}");
        auto e = bootstrap(assets.library(R"({"scenes": []})"));
        if (*c.says) {
            // Exactly one line: a bad field must not set off further messages.
            ASSERT_EQ(Log::lines().size(), 1u);
            EXPECT_NE(Log::lines()[0].find(c.says), std::string::npos) << Log::lines()[0];
            continue;
        }
        ASSERT_TRUE(Log::lines().empty()) << Log::lines()[0];
        // Compared as exact text: keys come in alphabetical order, the absent negative list is not
        // written, and 0.1 shows the digits of a float widened to double.
        EXPECT_EQ(e->servers().input->bindingsText(),
                  "{\n  \"X\": {\"dead\":0.10000000149011612,\"gravity\":2.5,\"positive\":[\"D\"],"
                  "\"sensitivity\":3.0,\"snap\":true}\n}\n");
    }
}

} // namespace
} // namespace lh::test
