/*
 * Checks how input events become script actions, and that playing those actions gives the game the
 * same input again. The table cases write events straight into a Recorder through Session, which
 * plays the part of the engine's clock, and compare the resulting JSON. Two tests cover the
 * limits, no frame at all and more actions than a script may hold. The last one taps a real
 * engine's input, turns the recording into text, parses it and plays it on a second engine,
 * comparing what a component read frame by frame.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/Recorder.h"
#include "app/Script.h"
#include "app/ScriptGestures.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

using Json = Recorder::Json;
constexpr double kFrame = 1.0 / 64; // exact in binary, so the expected times read plainly

// Writes over frames: `frame(n)` plays frame n, which sees what was written since frame n - 1.
struct Session {
    // Members are built in the order they are declared, and rec is built from clock, so clock must
    // come first.
    Time clock;
    Recorder rec{clock};
    // Events written before this call belong to frame n. After frame(1) the recorder has been
    // given 0.015625 and the clock stands at 0.03125, one frame past the last one played.
    void frame(int n) {
        rec.frame(n * kFrame);
        clock.unscaledTime = (n + 1) * kFrame; // the tick moves the clock on
    }
};

// One sequence of events and the script it should give. `play` must call frame() at least once, or
// there would be no end action for the test to check.
struct Case {
    const char* what;
    std::function<void(Session&)> play; // ends with the last frame played
    const char* expected;               // the actions without the end
};

const Case kCases[] = {
    {"keys and mouse buttons in order, repeats left out",
     [](Session& s) {
         // The second W is dropped because the key is already down. In the next frame W ends as it
         // began, down, yet both changes must be kept: comparing only the state at the frame's end
         // would lose them.
         s.rec.key("W", true);
         s.rec.key("W", true); // a key's auto-repeat
         s.rec.key("Mouse0", true);
         s.frame(0);
         s.rec.key("W", false);
         s.rec.key("W", true); // up and down again in one frame: both flags are seen
         s.frame(1);
     },
     R"([{"at": 0, "keyDown": "W"}, {"at": 0, "keyDown": "Mouse0"},
         {"at": 0.015625, "keyUp": "W"}, {"at": 0.015625, "keyDown": "W"}])"},
    {"the mouse's position is its last in a frame, its motion and the wheel are summed",
     [](Session& s) {
         // Within the frame the motion adds up to 3 + 2 = 5 and -1 + 0.5 = -0.5, and the wheel to
         // 1 + 2 = 3, while of the two positions only (13, 19) is kept.
         s.rec.mousePosition({10, 20, 0});
         s.rec.mouseDelta(3, -1);
         s.rec.mousePosition({13, 19, 0});
         s.rec.mouseDelta(2, 0.5f);
         s.rec.scroll(1);
         s.rec.scroll(2);
         s.frame(0);
         s.rec.mousePosition({13, 19, 0}); // where it was: nothing new
         s.frame(1);
         // The action still carries the last known position, (13, 19), beside the motion. Its time
         // is 2/64 = 0.03125, since frame 1 brought nothing new.
         s.rec.mouseDelta(0, 4); // motion without a new position (the pointer is held)
         s.frame(2);
     },
     R"([{"at": 0, "mouseTo": [13, 19], "by": [5, -0.5]}, {"at": 0, "wheel": 3},
         {"at": 0.03125, "mouseTo": [13, 19], "by": [0, 4]}])"},
    {"pad buttons in order, an axis at its last value in a frame",
     [](Session& s) {
         // The axis is written before and after the button. Its action keeps the place of the
         // first write but takes the value of the last, 0.5, so it comes ahead of "a".
         s.rec.padAxis("leftx", 0.25f);
         s.rec.padButton("a", true);
         s.rec.padAxis("leftx", 0.5f);
         s.frame(0);
         // Both writes repeat the current state, so frame 1 leaves no action.
         s.rec.padAxis("leftx", 0.5f);
         s.rec.padButton("a", true);
         s.frame(1);
         s.rec.padButton("a", false);
         s.rec.padAxis("leftx", 0);
         s.frame(2);
     },
     R"([{"at": 0, "pad": "leftx", "value": 0.5}, {"at": 0, "pad": "a", "value": 1},
         {"at": 0.03125, "pad": "a", "value": 0}, {"at": 0.03125, "pad": "leftx", "value": 0}])"},
    {"named inputs held and let go",
     [](Session& s) {
         // A value other than zero becomes a "hold" and a return to zero a "release". An unchanged
         // value gives nothing, or a caller that writes in every frame would fill the script.
         s.rec.value("Vertical", 1);
         s.frame(0);
         s.rec.value("Vertical", 1); // the autopilot writes every frame
         s.rec.value("Horizontal", -0.25f);
         s.frame(1);
         s.rec.value("Vertical", 0);
         s.frame(2);
     },
     R"([{"at": 0, "hold": "Vertical", "value": 1},
         {"at": 0.015625, "hold": "Horizontal", "value": -0.25},
         {"at": 0.03125, "release": "Vertical"}])"},
    {"touches and pointer events by screen position, in order",
     [](Session& s) {
         s.rec.touch(3, {100, 200, 0});
         s.rec.pointer({100, 200, 0}, PointerKind::Down, 3);
         s.frame(0);
         s.rec.touch(3, {100, 200, 0}); // a finger that stays
         s.frame(1);
         // The finger moves and lifts in the same frame. The move, the drag, the end of the touch
         // and the pointer's release must stay in this order, since the replay runs actions in the
         // order they are listed.
         s.rec.touch(3, {110, 200, 0});
         s.rec.pointer({110, 200, 0}, PointerKind::Drag, 3);
         s.rec.touchEnd(3);
         s.rec.pointer({110, 200, 0}, PointerKind::Up, 3);
         s.frame(2);
     },
     R"([{"at": 0, "touchAt": [100, 200], "finger": 3},
         {"at": 0, "pointerDown": [100, 200], "finger": 3},
         {"at": 0.03125, "touchAt": [110, 200], "finger": 3},
         {"at": 0.03125, "pointerDrag": [110, 200], "finger": 3},
         {"at": 0.03125, "touchEnd": 3},
         {"at": 0.03125, "pointerUp": [110, 200], "finger": 3}])"},
    {"writes after the last frame are never seen by the game: left out",
     [](Session& s) {
         s.frame(0);
         s.frame(1);
         // No frame() follows, so no frame could have read this key. The end action stays at frame
         // 1, the last one played.
         s.rec.key("G", true); // after the last tick
     },
     R"([])"},
};

TEST(Recorder, EventsBecomeActionsStampedWithTheFrameThatSeesThem) {
    for (const Case& c : kCases) {
        Session s;
        c.play(s);
        Json expected = Json::parse(c.expected);
        Json got = s.rec.actions();
        ASSERT_FALSE(got.empty()) << c.what;
        // The clock is one frame past the last one played, hence the subtraction. std::to_string
        // prints six decimals, which is just enough for a sixty-fourth (0.015625), so the parsed
        // number is exact.
        EXPECT_EQ(got.back(),
                  Json::parse(R"({"at": )" + std::to_string(s.clock.unscaledTime - kFrame) +
                              R"(, "end": true})"))
            << c.what;
        // The end has been checked above and isn't part of `expected`, so it goes before the
        // comparison.
        got.erase(got.size() - 1);
        EXPECT_EQ(got, expected) << c.what << "\n" << got.dump();
    }
}

// Without a frame there is no time to stamp an end with, so the text is an empty list, and the
// parser must accept that as a script with no actions.
TEST(Recorder, NoFramePlayedIsAnEmptyScript) {
    Session s;
    s.rec.key("W", true);
    EXPECT_EQ(s.rec.text(), "[]\n");
    EXPECT_TRUE(parseScript(s.rec.text(), "rec.json").empty());
}

// A recording that would not fit in a script stops at the last frame it holds in full, and
// still reads back as one.
TEST(Recorder, ARecordingStopsWhereAScriptWouldHoldNoMore) {
    Session s;
    // As many frames as a script may hold actions, at two actions a frame, goes well past the
    // limit.
    int frames = int(kMaxScriptActions);
    for (int f = 0; f < frames; ++f) {
        // Down in even frames and up in odd ones, so that no write is dropped as a repeat.
        s.rec.key("W", f % 2 == 0);
        s.rec.key("A", f % 2 == 0); // two actions a frame: the cut falls inside one
        s.frame(f);
    }
    EXPECT_NE(s.rec.cutShort().find("10000 actions"), std::string::npos) << s.rec.cutShort();
    auto actions = parseScript(s.rec.text(), "rec.json");
    ASSERT_EQ(actions.back().kind, Action::Kind::End);
    double end = actions.back().at;
    // Frames count from 0, so an end at frame 4998 means 4999 frames and 9998 actions before it.
    // An odd number of actions there would mean that a frame had been cut in half.
    EXPECT_EQ(actions.size() - 1, size_t(2 * (end / kFrame + 1))) << "whole frames only";
    // Pairs plus the end make an odd total, so with a limit of 10000 this asks for at least 9999:
    // the recording may not stop a whole frame too early.
    EXPECT_GT(actions.size(), kMaxScriptActions - 3);
}

// runAction takes a function that makes a snapshot. The replay is judged by what DeviceReader saw,
// so an empty object is enough.
std::string noSnapshot(Engine&) {
    return "{}";
}

// What the game reads of every device in a frame.
Json seen() {
    // Holds the edge flags (down, up, phase) as well as the states, because an action replayed one
    // frame late could leave the states right later on but would put the edges in the wrong frame.
    Json touches = Json::array();
    for (int i = 0; i < Input::touchCount(); ++i)
        touches.push_back({Input::touch(i).fingerId, double(Input::touch(i).position.x),
                           double(Input::touch(i).position.y), int(Input::touch(i).phase)});
    return {{"W", {Input::getKey("W"), Input::getKeyDown("W"), Input::getKeyUp("W")}},
            {"fire", {Input::getButton("Fire1"), Input::getButtonDown("Fire1")}},
            {"vertical", Input::getAxis("Vertical")},
            {"look", Input::getAxis("Mouse X")},
            {"mouse", {double(Input::mousePosition().x), double(Input::mousePosition().y)}},
            {"motion", {double(Input::mouseDelta().x), double(Input::mouseDelta().y)}},
            {"wheel", Input::mouseScroll()},
            {"lefty", Input::padAxis("lefty")},
            {"a", {Input::padButton("a"), Input::getButtonDown("Jump")}},
            {"touches", touches}};
}

// Reads the devices in its frame update, as the game's readers do.
class DeviceReader : public Component {
  public:
    // Static, so that the list outlives the engine and scene that fill it. It must be emptied
    // between the two runs.
    static inline std::vector<Json> frames;
    void update() override { frames.push_back(seen()); }
    static void reflect(TypeBuilder<DeviceReader>&) {}
};

// The devices driven frame by frame with a recorder listening, then the recording read back as
// a script and played on a second engine: the game reads the same in every frame.
TEST(Recorder, ARecordingReadBackAsAScriptReplaysEveryFrame) {
    registerTestTypes();
    // The registry is shared by the tests of the process, so the type is added only if it isn't
    // there yet, as when this test is repeated.
    if (!TypeRegistry::get().find("DeviceReader"))
        TypeRegistry::get().add<DeviceReader>("DeviceReader");
    TempAssets assets;
    assets.scene("S", R"({"objects": [{"name": "R", "components": [{"type": "DeviceReader"}]}]})");
    // Binds named inputs to a key, a mouse button, mouse motion and the pad, so that the replay
    // has to restore both the raw devices and the names built on them.
    assets.write("input.json", R"({"Vertical": {"positive": ["W"], "axes": ["-pad:lefty"]},
                                   "Mouse X": {"axes": ["mouse:x"]},
                                   "Fire1": {"positive": ["Mouse0"]},
                                   "Jump": {"positive": ["pad:a"]}})");
    constexpr float kTick = 1.0f / 60;
    constexpr int kFrames = 8;
    DeviceReader::frames.clear();
    std::string text;
    {
        auto engine = bootstrap(assets.library());
        engine->loadSceneNow("S");
        Input& in = *engine->servers().input;
        Recorder rec(engine->time);
        // Two taps are needed: the input's for the devices, and the engine's for pointer events
        // such as the click in frame 2.
        in.setTap(&rec);
        engine->setPointerTap(&rec);
        for (int f = 0; f < kFrames; ++f) {
            if (f == 1) in.setKey("W", true);
            if (f == 2) in.setMouseButton(0, true);
            // Released and pressed again between two frames: the button ends down as before, and
            // only the recorded pair can reproduce the new press.
            if (f == 3) {
                in.setMouseButton(0, false);
                in.setMouseButton(0, true);
            }
            in.setMousePosition({float(100 + f), 50, 0});
            in.addMouseDelta(1, 0);
            // With the line above this makes a motion of (1.5, 2) in the frame, which the
            // recording has to give back as a sum.
            in.addMouseDelta(0.5f, 2);
            if (f == 4) in.addScroll(-1);
            in.setPadAxis("lefty", f == 5 ? -0.75f : 0.05f * float(f));
            if (f == 5) in.setPadButton("a", true);
            if (f == 6) {
                in.setPadButton("a", false);
                in.setKey("W", false);
            }
            // The touch begins in frame 2, moves in frame 3 and ends in frame 4, so the reader
            // meets it at different stages.
            if (f == 2) in.setTouch(1, {300, 300, 0});
            if (f == 3) in.setTouch(1, {320, 300, 0});
            if (f == 4) in.endTouch(1);
            if (f == 2) engine->pointerAt({300, 300, 0}, PointerKind::Click, 1);
            // Must come after the frame's writes and before the tick, with the time as it is
            // before the tick. The replay runs the actions due at that same time and then ticks,
            // so the stamps fall on the frames that read them.
            rec.frame(engine->time.unscaledTime);
            engine->tick(kTick);
        }
        // rec is declared after the engine and so is destroyed first; the taps are cleared while
        // it still exists, leaving the engine no pointer to a dead recorder.
        in.setTap(nullptr);
        engine->setPointerTap(nullptr);
        text = rec.text();
    }
    std::vector<Json> recorded = std::move(DeviceReader::frames);
    ASSERT_EQ(recorded.size(), size_t(kFrames));
    // A moved-from vector is valid but its contents are unspecified, so it is cleared before the
    // second run adds to it.
    DeviceReader::frames.clear();
    auto actions = parseScript(text, "rec.json");
    ASSERT_FALSE(actions.empty()) << text;
    EXPECT_EQ(actions.back().kind, Action::Kind::End);

    auto engine = bootstrap(assets.library());
    engine->loadSceneNow("S");
    Snapshots snaps;
    ScriptGestures gestures;
    size_t next = 0;
    for (int f = 0; f < kFrames; ++f) {
        double t = engine->time.unscaledTime;
        // Runs what is due before the tick, as in the recording. The small margin covers rounding
        // in times that have been through text: without it, an action a hair later than t would
        // slip to the next frame.
        while (next < actions.size() && actions[next].at <= t + 1e-9)
            runAction(*engine, actions[next++], snaps, noSnapshot, gestures);
        engine->tick(kTick);
    }
    EXPECT_EQ(DeviceReader::frames, recorded) << text;
    EXPECT_EQ(next, actions.size()) << "the end is at the last frame";
}

} // namespace
} // namespace lh::test
