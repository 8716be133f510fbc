/*
 * Checks keyboard bindings: how held keys become axis values and button flags, how a name looked
 * up in advance behaves, and what a faulty input.json costs. Each test writes its own file, boots
 * an engine on it, presses keys through that engine's Input and reads through the static getters.
 * In the fault tests the boot must still succeed and leave exactly one log line.
 */
#include <gtest/gtest.h>

#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

TEST(InputKeyBindings, KeysDriveNamedAxesAndButtons) {
    TempAssets assets;
    assets.write("input.json", R"({
      "Vertical": {"positive": ["W", "UpArrow"], "negative": ["S"]},
      "Brake": {"positive": ["Space"]}})");
    // This pointer owns the engine, and the two references below are valid only while it lives.
    auto eBooted = bootstrap(assets.library(R"({"scenes": []})"));
    Engine& e = *eBooted;
    Input& in = *e.servers().input;
    // A held positive key counts 1 and a held negative key -1, however many keys a side lists. W
    // and S together give 0, and the button then reads as not held as well, even though both keys
    // are down.
    struct Case {
        const char* what;
        std::vector<const char*> keys;
        float vertical;
    } cases[] = {
        {"nothing held", {}, 0},
        {"a positive key", {"W"}, 1},
        {"its other key", {"UpArrow"}, 1},
        {"a negative key", {"S"}, -1},
        {"both directions cancel", {"W", "S"}, 0},
        {"an unbound key", {"Q"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* k : c.keys)
            in.setKey(k, true);
        EXPECT_EQ(Input::getAxis("Vertical"), c.vertical);
        EXPECT_EQ(Input::getButton("Vertical"), c.vertical != 0);
        // Released again so that the next case starts with nothing held.
        for (const char* k : c.keys)
            in.setKey(k, false);
    }
    // S alone would give -1, but the value set by name replaces what the keys say.
    in.setValue("Vertical", 0.5f);
    in.setKey("S", true);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.5f) << "a value set by name wins";
    in.setKey("Space", true);
    EXPECT_TRUE(Input::getButton("Brake"));
    EXPECT_TRUE(Input::getButtonDown("Brake"));
    in.endOfFrame();
    EXPECT_FALSE(Input::getButtonDown("Brake")) << "down lasts one frame";
    EXPECT_TRUE(Input::getButton("Brake"));
}

// A name looked up once reads as the name does, also for inputs bound or set after its first
// read, and in a second engine's input.
TEST(InputKeyBindings, ANameLookedUpOnceFollowsLaterBindingsAndEngines) {
    TempAssets assets;
    assets.write("input.json", R"({"Vertical": {"positive": ["W"]}})");
    // These are made before any engine exists and outlive both, so nothing they remember from the
    // first engine may be used in the second.
    InputName vertical("Vertical"), horn("Horn"), scripted("Scripted");
    for (int engine = 0; engine < 2; ++engine) {
        SCOPED_TRACE(engine);
        auto booted = bootstrap(assets.library(R"({"scenes": []})"));
        Input& in = *booted->servers().input;
        // On the second pass this also shows that the Horn binding added to the first engine did
        // not carry over.
        EXPECT_FALSE(Input::getButton(horn));
        EXPECT_EQ(Input::getAxis(scripted), 0);
        in.setKey("W", true);
        EXPECT_EQ(Input::getAxis(vertical), 1);
        EXPECT_TRUE(Input::getButtonDown(vertical));
        in.bindKeys("Horn", {"H"});
        in.setKey("H", true);
        EXPECT_TRUE(Input::getButton(horn)) << "bound after the first read";
        EXPECT_TRUE(Input::getButtonDown(horn));
        in.setValue("Scripted", -0.5f);
        EXPECT_EQ(Input::getAxis(scripted), -0.5f) << "set by name after the first read";
        // Closing the frame first puts the release in a frame of its own, apart from the press.
        in.endOfFrame();
        in.setKey("H", false);
        EXPECT_TRUE(Input::getButtonUp(horn));
        EXPECT_EQ(Input::getButtonUp(horn), Input::getButtonUp("Horn"));
    }
}

TEST(InputKeyBindings, AMalformedEntryIsLoggedAndSkipped) {
    Log::clear();
    TempAssets assets;
    // "W" is given as a string where an array is expected, so the whole Vertical entry is dropped
    // and the key does nothing, while Brake still works.
    assets.write("input.json",
                 R"({"Vertical": {"positive": "W"}, "Brake": {"positive": ["Space"]}})");
    auto eBooted = bootstrap(assets.library(R"({"scenes": []})"));
    Engine& e = *eBooted;
    Input& in = *e.servers().input;
    in.setKey("W", true);
    in.setKey("Space", true);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.0f);
    EXPECT_TRUE(Input::getButton("Brake"));
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("input.json: Vertical"), std::string::npos) << Log::lines()[0];
}

// A bindings file the reader refuses costs the bindings, never the run: one line says why.
TEST(InputKeyBindings, AnUnreadableFileIsOneLogLine) {
    // The cases fail at different stages: 1e400 does not fit a double, 5000 nested brackets exceed
    // the depth the reader accepts, and an empty array is valid JSON of the wrong kind.
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"a number too large", R"({"Vertical": {"positive": [1e400]}})", "number"},
        {"nested too deep", std::string(5000, '[') + std::string(5000, ']'), "nest"},
        {"not an object", "[]", "expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        TempAssets assets;
        assets.write("input.json", c.text);
        auto eBooted = bootstrap(assets.library(R"({"scenes": []})"));
        // Getting here at all shows that bootstrap returned despite the refused file.
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_NE(Log::lines()[0].find("input.json: "), std::string::npos) << Log::lines()[0];
        EXPECT_NE(Log::lines()[0].find(c.says), std::string::npos) << Log::lines()[0];
    }
}

} // namespace
} // namespace lh::test
