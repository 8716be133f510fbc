/*
 * Drives menu focus with keys and pad input and checks which button holds it and what gets
 * clicked. The fixture writes a scene and key bindings, boots an engine from them and runs a frame
 * through MenuKeys, so a test starts with the focus placed. Tests then press keys or show and hide
 * panels, with a frame after a change for the focus to follow it. Clicked buttons add their
 * amounts to one Probe counter, so its total tells which they were.
 */
#include <gtest/gtest.h>

#include "platform/Bootstrap.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"
#include "tests/support/MenuKeys.h"

namespace lh::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Vertical and Horizontal serve the keys and the stick, MenuVertical and MenuHorizontal the dpad,
// and the focus follows both pairs. The minus before pad:lefty flips the stick, so pulling it
// down, a reading of +1, counts as the negative side, like S.
constexpr const char* kBindings = R"({
  "Vertical": {"positive": ["W"], "negative": ["S"], "axes": ["-pad:lefty"]},
  "Horizontal": {"positive": ["D"], "negative": ["A"]},
  "MenuVertical": {"positive": ["pad:dpup"], "negative": ["pad:dpdown"]},
  "MenuHorizontal": {"positive": ["pad:dpright"], "negative": ["pad:dpleft"]},
  "Submit": {"positive": ["Return"]},
  "Back": {"positive": ["Escape"]}
})";

// A game canvas with a button outside any menu, a main menu panel (Play above Left and Right, a
// locked and a hidden button), a second panel later in the tree with its close button, and a
// popup on a canvas sorted higher though it comes first. Each button adds its own number.
constexpr const char* kScene = R"({"objects": [
  {"name": "Sink", "components": [{"type": "Probe"}]},
  {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 2}], "children": [
    {"name": "Popup", "active": false, "components": [{"type": "MenuPanel"}, {"type": "WidgetRect"}],
     "children": [
    {"name": "Cross", "components": [{"type": "Button", "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": 1000}]},
      {"type": "WidgetRect", "position": [0, 0, 0], "size": [120, 60, 0]}]}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Jump", "components": [{"type": "Button", "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": 5000}]},
      {"type": "WidgetRect", "position": [500, 300, 0], "size": [120, 60, 0]}]},
    {"name": "Main", "components": [{"type": "MenuPanel"}, {"type": "WidgetRect", "size": [1280, 720, 0]}],
     "children": [
    {"name": "Play", "components": [{"type": "Button", "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": 1}]},
      {"type": "WidgetRect", "position": [0, -100, 0], "size": [120, 60, 0]}]},
    {"name": "Left", "components": [{"type": "Button", "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": 2}]},
      {"type": "WidgetRect", "position": [-150, 50, 0], "size": [120, 60, 0]}]},
    {"name": "Right", "components": [{"type": "Button", "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": 3}]},
      {"type": "WidgetRect", "position": [200, 60, 0], "size": [120, 60, 0]}]},
    {"name": "Locked", "components": [{"type": "Button", "interactable": false},
      {"type": "WidgetRect", "position": [400, 60, 0]}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Button", "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": 4}]},
      {"type": "WidgetRect", "position": [400, -100, 0], "size": [120, 60, 0]}]}]},
    {"name": "Second", "active": false, "components": [{"type": "MenuPanel"}, {"type": "WidgetRect"}],
     "children": [
    {"name": "OK", "components": [{"type": "Button", "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": 10}]},
      {"type": "WidgetRect", "position": [0, 0, 0], "size": [120, 60, 0]}]},
    {"name": "CloseButton", "components": [{"type": "Button", "onClick": [{"target": "Sink", "call": "Probe.Add", "arg": 100}]},
      {"type": "WidgetRect", "position": [300, -200, 0], "size": [120, 60, 0]}]}]}]}]})";

class WidgetFocusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestTypes();
        Log::clear();
        assets.scene("S", kScene);
        // Written before bootstrap so that the engine finds the bindings when it starts.
        assets.write("input.json", kBindings);
        booted = bootstrap(assets.library(), Backends{});
        booted->loadSceneNow("S");
        booted->tick(kFrame);
        // The tests rely on this frame to have Play focused before their first key.
        frame();
    }
    void frame() { keys.frame(*booted); }
    void tap(const char* key) { keys.tap(*booted, key); }
    Input& input() { return *booted->servers().input; }
    std::string focused() { return keys.focused(); }
    // The sum of the amounts added, not the number of clicks.
    int clicks() { return booted->find("Sink")->getComponent<Probe>()->counter; }
    // The path may name an inactive object, as Second and Popup start hidden. The frame lets the
    // focus move to the panel that is now on top.
    void show(const char* path, bool on) {
        booted->find(path)->setActive(on);
        frame();
    }

    TempAssets assets;
    std::unique_ptr<Engine> booted;
    MenuKeys keys;
    WidgetFocus& focus = keys.focus;
};

TEST_F(WidgetFocusTest, KeysAndThePadMoveTheFocusSubmitClicksIt) {
    EXPECT_EQ(focused(), "Play") << "the panel's first button";
    EXPECT_EQ(focus.panel()->name, "Main");
    // The centres are Play (640, 260), Left (490, 410) and Right (840, 420). D from Left takes
    // Right, 350 across and 10 down, although Play is nearer at 150 across and 150 up: lying in
    // line counts for more than distance. Where no button fits, the focus stays put and does not
    // wrap round.
    struct Step {
        const char* key;
        const char* then;
    } steps[] = {
        {"S", "Left"},  // down: the nearer of the two below
        {"D", "Right"}, // right: past the gap
        {"D", "Right"}, // nothing interactable further right (locked, hidden)
        {"W", "Play"},  // up again
        {"A", "Left"},  // left and down: still to the left
        {"S", "Left"},  // Right is lower by a little but far to the side: not down
    };
    for (const Step& s : steps) {
        tap(s.key);
        EXPECT_EQ(focused(), s.then) << "after " << s.key;
    }
    // A held key is one step, not one a frame.
    input().setKey("D", true);
    for (int i = 0; i < 5; ++i)
        frame();
    input().setKey("D", false);
    // A frame with the key up lets the next press count as a new one; the pad inputs below are
    // released the same way.
    frame();
    EXPECT_EQ(focused(), "Right");
    // The pad's dpad and its stick.
    input().setPadButton("dpup", true);
    frame();
    input().setPadButton("dpup", false);
    frame();
    EXPECT_EQ(focused(), "Play");
    input().setPadAxis("lefty", 1); // stick pulled down
    frame();
    input().setPadAxis("lefty", 0);
    frame();
    EXPECT_EQ(focused(), "Left");

    // Moving the focus has clicked nothing, so the 2 that follows is the amount of Left.
    EXPECT_EQ(clicks(), 0);
    tap("Return");
    EXPECT_EQ(clicks(), 2) << "Submit clicks the focused button";
    tap("Escape");
    EXPECT_EQ(clicks(), 2) << "the main panel has no way back: Back does nothing";
}

TEST_F(WidgetFocusTest, TheTopmostPanelHasTheFocusAndBackPressesItsCloseButton) {
    tap("S");
    ASSERT_EQ(focused(), "Left");
    show("Canvas/Second", true);
    EXPECT_EQ(focus.panel()->name, "Second") << "later in the tree: drawn on top";
    EXPECT_EQ(focused(), "OK");
    // The close button merely adds to the counter here, so Second stays open and the test has to
    // hide it later.
    tap("Escape");
    EXPECT_EQ(clicks(), 100) << "Back clicks the close button, not the focused one";
    show("Top/Popup", true);
    EXPECT_EQ(focus.panel()->name, "Popup") << "its canvas sorts higher";
    tap("Escape");
    // The earlier 100 plus 1000 from Cross. Second is still shown underneath, but its close button
    // is not pressed again.
    EXPECT_EQ(clicks(), 1100);
    show("Top/Popup", false);
    show("Canvas/Second", false);
    // Left had the focus before the other panels came up; that place is not remembered.
    EXPECT_EQ(focused(), "Play") << "back on the main panel, from its first button";

    // With no menu panel shown nothing is focused and the keys stay the game's.
    show("Canvas/Main", false);
    EXPECT_EQ(focused(), "none");
    // Jump is still active on Canvas, and a click on it would add 5000.
    tap("Return");
    EXPECT_EQ(clicks(), 1100) << "the game's own button is not clicked";
}

// The name is split into words at underscores and capitals, and a whole word has to match,
// whatever its case. So btn_back and NO count, while Playback and Notice, which merely contain
// such a word, do not.
TEST(WidgetFocusNames, ABackButtonIsNamedSo) {
    std::pair<const char*, bool> cases[] = {
        {"Back", true},      {"BackButton", true}, {"CloseButton", true}, {"Cross", true},
        {"No", true},        {"NO", true},         {"btn_back", true},    {"Yes", false},
        {"Exit", false},     {"Notice", false},    {"Playback", false},   {"Lvl10", false},
        {"Feedback", false}, {"", false},
    };
    for (auto [name, back] : cases)
        EXPECT_EQ(WidgetFocus::isBackName(name), back) << name;
}

} // namespace
} // namespace lh::test
