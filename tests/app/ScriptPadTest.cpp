/*
 * Parses gamepad actions from a script and runs them directly on an engine in this process,
 * without the game program. The same press is played twice, first with no pad player set and then
 * with one, to show that it reaches either the game's input or the player, not both.
 */
#include <gtest/gtest.h>

#include "app/Script.h"
#include "app/ScriptGestures.h"
#include "platform/Bootstrap.h"
#include "platform/input/Input.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

// runAction needs a function that makes a snapshot; no action here is a dump, so its text does not
// matter.
std::string noSnapshot(Engine&) {
    return "{}";
}

// Without a window a script's gamepad goes straight to the pad writers; with one, to the
// window's player (a virtual controller).
TEST(ScriptPad, GamepadActionsReachThePadWritersOrTheWindowsPlayer) {
    registerTestTypes();
    TempAssets assets;
    assets.scene("S", R"({"objects": []})");
    // Vertical reads the stick's axis negated, so the script's lefty of -1 must arrive as +1.
    assets.write("input.json", R"({"Jump": {"positive": ["pad:a"]},
                                   "Vertical": {"axes": ["-pad:lefty"]}})");
    auto engine = bootstrap(assets.library());
    engine->loadSceneNow("S");
    auto actions =
        parseScript(std::string(R"([{"at": 0, "pad": "a"}, {"at": 0, "pad": "lefty", "value": -1},
                                   {"at": 1, "pad": "a", "value": 0}])"),
                    "pad.json");
    ASSERT_EQ(actions.size(), 3u);
    Snapshots snaps;
    ScriptGestures gestures;
    runAction(*engine, actions[0], snaps, noSnapshot, gestures);
    runAction(*engine, actions[1], snaps, noSnapshot, gestures);
    EXPECT_TRUE(Input::getButton("Jump"));
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1);
    // This action is timed at 1 s but takes effect at once: runAction does not wait for an
    // action's time. Value 0 lets the button go.
    runAction(*engine, actions[2], snaps, noSnapshot, gestures);
    EXPECT_FALSE(Input::getButton("Jump"));

    std::vector<std::pair<std::string, float>> played;
    // The player is kept outside this test and holds a reference to `played`, so it has to be
    // taken out again before that vector goes away.
    setPadPlayer([&](const std::string& c, float v) { played.emplace_back(c, v); });
    runAction(*engine, actions[0], snaps, noSnapshot, gestures);
    setPadPlayer({});
    EXPECT_FALSE(Input::getButton("Jump")) << "the window's player has it";
    // The action gives no value, and the player receives 1, a full press.
    EXPECT_EQ(played, (std::vector<std::pair<std::string, float>>{{"a", 1.0f}}));
}

} // namespace
} // namespace lh::test
