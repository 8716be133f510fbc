/*
 * Checks the way from raw device state to named inputs. An input.json binds names to keys, mouse
 * and pad; bootstrap loads it into an Input, the tests write device state through that object, and
 * the static getters read the result by name. Writes are visible at once, and endOfFrame() closes
 * the frame, dropping the down and up flags and the motion. Faults in the bindings file are read
 * back from the log. The static getters take no engine, and the tests read through them the one
 * booted last.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

// One input name on each device, with the frame boundary between a write and what is read.
constexpr const char* kBindings = R"({
  "Vertical": {"positive": ["W"], "negative": ["S"], "axes": ["-pad:lefty"]},
  "Mouse X": {"axes": [{"source": "mouse:x", "scale": 0.1}, {"source": "pad:rightx", "scale": 2}]},
  "Mouse Y": {"axes": [{"source": "mouse:y", "scale": -0.1}]},
  "Wheel": {"axes": ["mouse:wheel"]},
  "Fire1": {"positive": ["Mouse0", "pad:righttrigger"]},
  "Jump": {"positive": ["Space", "pad:a"]},
  "Crouch": {"buttons": ["C"], "axes": ["-pad:dpdown", "pad:dpup"]},
  "Up": {"positive": ["-pad:lefty"]}
})";

class DeviceBindings : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleared before the boot, so that any line found afterwards comes from loading these
        // bindings.
        Log::clear();
        assets.write("input.json", kBindings);
        engine = bootstrap(assets.library(R"({"scenes": []})"));
        in = engine->servers().input;
    }
    void frame() { in->endOfFrame(); }

    TempAssets assets;
    std::unique_ptr<Engine> engine;
    Input* in = nullptr;
};

TEST_F(DeviceBindings, EachDeviceDrivesItsNamedInputs) {
    // The message after << is evaluated only when the check fails, and then the log has a first
    // line to show.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines()[0];
    // Each case writes to one fresh Input and then reads a single name. Sources under "positive"
    // and "negative" give both a value and the button flags; those under "buttons" give flags
    // only, and those under "axes" a value only. That is why Crouch reads 0 but held for the C
    // key, and -1 but not held for the pad.
    struct Case {
        const char* what;
        std::function<void(Input&)> write;
        const char* name;
        // A pad axis listed as a button counts as fully pressed past half way: the trigger at 0.7
        // reads 1 and at 0.3 reads 0. A leading minus flips the source, so lefty at -0.8 gives
        // Vertical 0.8, while -0.1 falls in the dead zone and gives 0.
        float value;
        bool held, down, up;
    } cases[] = {
        {"a pad button", [](Input& i) { i.setPadButton("a", true); }, "Jump", 1, true, true, false},
        {"a key and a pad button", [](Input& i) { i.setKey("Space", true); }, "Jump", 1, true, true,
         false},
        {"a trigger past half way is held", [](Input& i) { i.setPadAxis("righttrigger", 0.7f); },
         "Fire1", 1, true, true, false},
        {"a trigger short of half way", [](Input& i) { i.setPadAxis("righttrigger", 0.3f); },
         "Fire1", 0, false, false, false},
        {"the left mouse button", [](Input& i) { i.setMouseButton(0, true); }, "Fire1", 1, true,
         true, false},
        {"a stick pushed up is flipped", [](Input& i) { i.setPadAxis("lefty", -0.8f); }, "Vertical",
         0.8f, false, false, false},
        {"a stick inside its dead zone", [](Input& i) { i.setPadAxis("lefty", -0.1f); }, "Vertical",
         0, false, false, false},
        {"a key and the stick stay within 1",
         [](Input& i) {
             // The key gives 1 and the flipped stick 0.5, and the sum of 1.5 is limited to 1. The
             // held flag comes from the key alone.
             i.setKey("W", true);
             i.setPadAxis("lefty", -0.5f);
         },
         "Vertical", 1, true, true, false},
        {"a stick direction as a button", [](Input& i) { i.setPadAxis("lefty", -0.9f); }, "Up", 1,
         true, true, false},
        {"mouse motion adds up, scaled and unbounded",
         [](Input& i) {
             // Motion within a frame is summed before scaling: (20 + 15) * 0.1 = 3.5, with no
             // limit at 1.
             i.addMouseDelta(20, 0);
             i.addMouseDelta(15, 0);
         },
         "Mouse X", 3.5f, false, false, false},
        {"mouse and right stick together",
         [](Input& i) {
             // Each source has its own scale: 10 * 0.1 from the mouse plus 0.5 * 2 from the stick
             // gives 2.
             i.addMouseDelta(10, 0);
             i.setPadAxis("rightx", 0.5f);
         },
         "Mouse X", 2, false, false, false},
        {"mouse down the screen is a negative Mouse Y", [](Input& i) { i.addMouseDelta(0, 10); },
         "Mouse Y", -1, false, false, false},
        {"the wheel", [](Input& i) { i.addScroll(2); }, "Wheel", 2, false, false, false},
        {"the crouch key is a button without a value", [](Input& i) { i.setKey("C", true); },
         "Crouch", 0, true, true, false},
        {"the crouch axis is a value without a button",
         [](Input& i) { i.setPadButton("dpdown", true); }, "Crouch", -1, false, false, false},
        {"a key down and up within the frame",
         [](Input& i) {
             // With no frame boundary between press and release, both flags are set although the
             // key is no longer held, so a quick tap is not lost.
             i.setKey("Space", true);
             i.setKey("Space", false);
         },
         "Jump", 0, false, true, true},
        {"an unknown pad name is ignored", [](Input& i) { i.setPadButton("zz", true); }, "Jump", 0,
         false, false, false},
        {"an input nobody bound", [](Input& i) { i.setKey("W", true); }, "Nothing", 0, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs the fixture's setup again to get a new engine, so no key, axis or motion from the
        // previous case carries over.
        SetUp();
        c.write(*in);
        EXPECT_FLOAT_EQ(Input::getAxis(c.name), c.value);
        EXPECT_EQ(Input::getButton(c.name), c.held);
        EXPECT_EQ(Input::getButtonDown(c.name), c.down);
        EXPECT_EQ(Input::getButtonUp(c.name), c.up);
    }
}

// Down and up last one frame; motion and scroll are per frame; an axis read as a button goes
// down and up as it crosses half way.
TEST_F(DeviceBindings, FlagsAndMotionLastOneFrame) {
    in->setPadAxis("righttrigger", 1);
    in->addMouseDelta(30, 0);
    in->addScroll(1);
    EXPECT_TRUE(Input::getButtonDown("Fire1"));
    // The raw delta is read here, without the 0.1 scale that the Mouse X binding applies.
    EXPECT_EQ(Input::mouseDelta().x, 30);
    frame();
    EXPECT_TRUE(Input::getButton("Fire1"));
    EXPECT_FALSE(Input::getButtonDown("Fire1"));
    EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::mouseScroll(), 0.0f);
    // Falling from 1 to 0.2 crosses half way, so the button goes up although the trigger is not
    // fully released.
    in->setPadAxis("righttrigger", 0.2f);
    EXPECT_TRUE(Input::getButtonUp("Fire1"));
    EXPECT_FALSE(Input::getButton("Fire1"));
    frame();
    EXPECT_FALSE(Input::getButtonUp("Fire1"));
    // The pad axis is a position and survives the frame boundary, unlike mouse motion and scroll.
    EXPECT_FLOAT_EQ(Input::padAxis("righttrigger"), 0.2f);
    in->setPadAxis("leftx", 7);
    EXPECT_EQ(Input::padAxis("leftx"), 1.0f) << "clamped";
    in->setPadButton("start", true);
    EXPECT_TRUE(Input::padButton("start"));
}

TEST_F(DeviceBindings, TouchesListFingersWithTheirPhases) {
    // Touches are listed in order of arrival and not by finger id, so finger 7 is at index 0. The
    // third number passed in does not come back: {10, 20, 5} reads as {10, 20, 0}.
    in->setTouch(7, {10, 20, 5});
    in->setTouch(3, {100, 200, 0});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::touch(0).fingerId, 7);
    EXPECT_EQ(Input::touch(0).position, (Vec3{10, 20, 0}));
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began);
    in->setTouch(7, {12, 20, 0});
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Began) << "began this frame";
    frame();
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Stationary);
    // The phase compares with the previous position: finger 7 goes from x 12 to 15 and is Moved,
    // while finger 3 reports the same point and is Stationary.
    in->setTouch(7, {15, 20, 0});
    in->setTouch(3, {100, 200, 0});
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::touch(1).phase, TouchPhase::Stationary);
    // An ended touch stays listed until the frame closes, so that readers can see the Ended phase.
    // After that finger 3 moves up to index 0, which means an index does not identify a finger
    // across frames.
    in->endTouch(7);
    EXPECT_EQ(Input::touch(0).phase, TouchPhase::Ended);
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::touch(0).fingerId, 3);
    EXPECT_EQ(Input::touch(5).fingerId, 0) << "past the end: an empty touch";
}

TEST_F(DeviceBindings, TheBindingsTextReadsBackTheSame) {
    // The text is loaded by a second engine and written out again; equal text on both sides shows
    // that loading lost nothing the text can express. The count of 8 is the number of names in
    // kBindings.
    std::string text = in->bindingsText();
    TempAssets other;
    other.write("input.json", text);
    auto e2 = bootstrap(other.library(R"({"scenes": []})"));
    EXPECT_TRUE(Log::lines().empty()) << Log::lines()[0];
    EXPECT_EQ(e2->servers().input->bindingsText(), text);
    EXPECT_EQ(e2->servers().input->bindings().size(), 8u);
}

// A bad entry is one line naming the file, the entry and the fault; the good entries stay.
TEST(InputBindingsFile, ABadEntryIsNamedAndTheRestKept) {
    // The entry text is placed in the file under the name "Bad", and says is a fragment the log
    // line must contain.
    struct Case {
        const char* what;
        const char* entry;
        const char* says;
    } cases[] = {
        {"an unknown pad button", R"({"positive": ["pad:triangle"]})",
         "\"pad:triangle\": no such game-controller button or axis"},
        {"mouse motion as a button", R"({"positive": ["mouse:x"]})", "list it under axes"},
        {"an unknown mouse axis", R"({"axes": ["mouse:z"]})", "the mouse has the axes"},
        {"an unknown device", R"({"buttons": ["joy:a"]})", "no such device"},
        {"an unknown key", R"({"positiv": ["W"]})", "unknown key \"positiv\""},
        {"a list that is not one", R"({"negative": "S"})", "negative: expected an array"},
        {"a number for a source", R"({"buttons": [3]})", "expected a source name"},
        {"an axis with a text scale", R"({"axes": [{"source": "pad:leftx", "scale": "x"}]})",
         "axes: expected a source name or"},
        {"an axis with a stray key", R"({"axes": [{"source": "pad:leftx", "gain": 2}]})",
         "axes: expected"},
        {"an empty name", R"({"positive": [""]})", "an empty source name"},
        {"an entry that is a list", R"(["W"])", "got an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        TempAssets assets;
        assets.write("input.json",
                     std::string(R"({"Jump": {"positive": ["Space"]}, "Bad": )") + c.entry + "}");
        auto e = bootstrap(assets.library(R"({"scenes": []})"));
        // An ASSERT, because the next line indexes the log.
        ASSERT_EQ(Log::lines().size(), 1u);
        const std::string& line = Log::lines()[0];
        EXPECT_NE(line.find("input.json: Bad: "), std::string::npos) << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        e->servers().input->setKey("Space", true);
        EXPECT_TRUE(Input::getButton("Jump")) << "the good entry is kept";
        EXPECT_FALSE(Input::getButton("Bad"));
    }
    Log::clear();
    TempAssets assets;
    // All three entries are faulty, yet the log gets one line: the first fault in full, then a
    // count of the other two.
    assets.write("input.json", R"({"A": {"positive": ["pad:q"]}, "B": {"axes": [1]},
                                   "C": {"positive": ["pad:w"]}})");
    auto e = bootstrap(assets.library(R"({"scenes": []})"));
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("A: \"pad:q\""), std::string::npos) << Log::lines()[0];
    EXPECT_NE(Log::lines()[0].find("(and 2 more entries refused)"), std::string::npos);
}

// The game's own bindings: every named input the kit and the truck read, on keys and the pad.
TEST(InputBindingsFile, TheGameBindsEveryNamedInput) {
    Log::clear();
    // Opens the game's own assets folder directly, so this test fails when the shipped bindings
    // change in a way that breaks these names.
    auto lib = std::make_shared<SceneLibrary>(LONGHAUL_ASSETS_DIR);
    auto e = bootstrap(lib);
    EXPECT_TRUE(Log::lines().empty()) << Log::lines()[0];
    Input& in = *e->servers().input;
    for (const char* n :
         {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Fire1", "Fire2", "Jump", "Run", "Roll",
          "Crouch", "Reload", "Interact", "Next", "Previous", "Mouse ScrollWheel", "Brake"}) {
        SCOPED_TRACE(n);
        auto it = std::find_if(in.bindings().begin(), in.bindings().end(),
                               [&](const InputBinding& b) { return b.name == n; });
        // Has to stop the test here, because the iterator is dereferenced below.
        ASSERT_NE(it, in.bindings().end());
        bool pad = false;
        for (auto* list : {&it->positive, &it->negative, &it->buttons})
            for (auto& s : *list)
                pad = pad || s.find("pad:") != std::string::npos;
        for (auto& a : it->axes)
            pad = pad || a.source.find("pad:") != std::string::npos;
        // The scroll wheel and the brake are the two names allowed to have no pad source.
        EXPECT_TRUE(pad || std::string(n) == "Mouse ScrollWheel" || std::string(n) == "Brake")
            << "a game controller reaches it";
    }
    in.setKey("F", true);
    EXPECT_TRUE(Input::getButtonDown("Interact")) << "the prompts name the F key";
    in.setKey("C", true);
    EXPECT_TRUE(Input::getButton("Crouch"));
    EXPECT_EQ(Input::getAxis("Crouch"), 0.0f) << "the crouch key leaves the crouch axis alone";
    // The C key is still held here, so the value of -1 comes from the pad alone.
    in.setPadButton("dpdown", true);
    EXPECT_EQ(Input::getAxis("Crouch"), -1.0f);
    // Up the screen is a negative delta, and the binding has to flip it. Only the sign is checked,
    // so the mouse scale can be tuned freely.
    in.addMouseDelta(0, -10);
    EXPECT_GT(Input::getAxis("Mouse Y"), 0) << "the mouse moved up";
}

} // namespace
} // namespace lh::test
