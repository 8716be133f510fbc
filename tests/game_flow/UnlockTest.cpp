#include <gtest/gtest.h>

#include <climits>

#include "game_flow/MenuScene.h"
#include "game_flow/Unlock_Script.h"
#include "platform/ui/Button.h"

namespace lh::test {
namespace {

using UnlockTest = MenuScene;

// The level panel of the menu scene with "levels" stored (absent: a fresh store): the buttons up
// to that level open, the rest stay locked.
TEST_F(UnlockTest, OpensLevelButtonsUpToTheStoredLevel) {
    struct Case {
        const char* what;
        int levels;
        int openUpTo; // highest open level
    } cases[] = {
        {"fresh store", -1, 1},
        {"0", 0, 1},
        {"1", 1, 1},
        {"2", 2, 2},
        {"5", 5, 5},
        {"10", 10, 10},
        {"12: no further than the arrays", 12, 10},
        {"INT_MIN", INT_MIN, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        if (c.levels != -1) store->setInt("levels", c.levels);
        open();
        obj("Canvas/Levels_Panel").setActive(true); // it works when the panel first shows
        tick();
        for (int n = 1; n <= 10; ++n) {
            std::string button = "Canvas/Levels_Panel/Lvl" + std::to_string(n);
            bool open = n <= c.openUpTo;
            EXPECT_EQ(comp<Button>(button).interactable, open) << button;
            if (n > 1) {
                EXPECT_EQ(shown(button + "/Lock"), !open) << button;
            }
        }
        EXPECT_TRUE(Log::lines().empty()) << Log::lines().front();
    }
}

TEST_F(UnlockTest, NeverLocksAndABrokenEntryIsLoggedNotFatal) {
    store->setInt("levels", 3);
    open();
    obj("Canvas/Levels_Panel").setActive(true);
    tick();
    auto& unlock = comp<Unlock_Script>("Canvas/Levels_Panel");
    unlock.unlock(0);
    EXPECT_TRUE(comp<Button>("Canvas/Levels_Panel/Lvl3").interactable) << "never locks";
    unlock.Click_Button[3] = &obj("Canvas/Levels_Panel/Lvl5/Lock"); // an object with no button
    unlock.unlock(10);
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("Click_Button[3]"), std::string::npos) << Log::lines()[0];
    EXPECT_TRUE(comp<Button>("Canvas/Levels_Panel/Lvl10").interactable) << "the rest still open";
}

} // namespace
} // namespace lh::test
