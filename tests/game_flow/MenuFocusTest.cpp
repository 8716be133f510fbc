/*
 * Plays the menu with the keyboard and checks which panel is shown and which button holds the
 * focus after each key. The fixture passes keys and frames to one MenuKeys object, and both tests
 * run a frame after opening the scene before they look at the focus.
 */
#include "game_flow/MenuScene.h"
#include "game_flow/MenuUI__Managar.h"
#include "tests/support/MenuKeys.h"

namespace lh::test {
namespace {

class MenuFocus : public MenuScene {
  protected:
    void frame() { keys.frame(*engine); }
    void tap(const char* key) { keys.tap(*engine, key); }
    std::string focused() { return keys.focused(); }
    MenuKeys keys;
};

// The shipped menu played with the keyboard alone: each panel's buttons in reach, Back on the
// panels that have a way back, the locked levels passed over.
TEST_F(MenuFocus, TheKeyboardAloneReachesALevel) {
    openFullScene();
    frame();
    EXPECT_EQ(focused(), "Play");
    tap("Return");
    EXPECT_TRUE(shown("Canvas/Truck_S_Panel"));
    EXPECT_EQ(focused(), "Truck1Button");
    tap("Escape");
    EXPECT_TRUE(shown("Canvas/Main_Panel")) << "Back leads back from the showroom";
    EXPECT_FALSE(shown("Canvas/Truck_S_Panel"));
    tap("Escape");
    EXPECT_TRUE(shown("Canvas/Main_Panel")) << "the main panel has no way back";
    EXPECT_FALSE(shown("Canvas/Quit_Panel"));

    tap("Return");
    for (const char* key : {"D", "D", "D"})
        tap(key);
    EXPECT_EQ(focused(), "DoneButton");
    tap("Return");
    EXPECT_TRUE(shown("Canvas/Mode_Panel"));
    EXPECT_EQ(focused(), "ModeOne");
    tap("Return");
    EXPECT_TRUE(shown("Canvas/Levels_Panel"));
    EXPECT_EQ(focused(), "Lvl1");
    tap("RightArrow");
    // With no unlocked button to the right the focus stays on Lvl1, so the Return that follows
    // chooses level 1.
    EXPECT_EQ(focused(), "Lvl1") << "levels 2 to 10 are locked on a fresh store";
    tap("Return");
    EXPECT_EQ(MenuUI__Managar::level_No, 1);
    EXPECT_TRUE(shown("Canvas/Loading_Screen"));
    EXPECT_EQ(focused(), "none") << "the loading cover has no buttons";
}

// The exit question: No is its way back.
TEST_F(MenuFocus, BackOnTheQuestionAnswersNo) {
    openFullScene();
    frame();
    // The exit button is clicked rather than reached by key; the queued click takes effect in the
    // frames run after it.
    engine->queueClick(obj("Canvas/Main_Panel/Exit"));
    frame();
    frame();
    ASSERT_TRUE(shown("Canvas/Quit_Panel"));
    EXPECT_EQ(focused(), "Yes");
    tap("Escape");
    EXPECT_TRUE(shown("Canvas/Main_Panel"));
    EXPECT_FALSE(shown("Canvas/Quit_Panel"));
    // The list is tested for being empty first, since back() needs at least one call.
    EXPECT_TRUE(engine->services.calls().empty() || engine->services.calls().back().call != "quit");
}

} // namespace
} // namespace lh::test
