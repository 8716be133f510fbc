#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

// The menu's and the pause panel's settings buttons ask for the window's settings screen;
// without a window the request is recorded, so a script can see it.
TEST(DesktopScreens, TheSettingsButtonsAskForTheScreen) {
    struct Case {
        const char* args;
        const char* script;
    };
    const Case cases[] = {
        {"--scene 2nd_Scene", R"([{"at": 0.5, "click": "Canvas/Main_Panel/Settings"}])"},
        {"--scene 3rd_Scene --level 1 --mode 1",
         R"([{"at": 0.5, "call": "GamePlayManager.Pause_Button"},
             {"at": 1, "click": "Canvas/PauseUI/Settings"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TempDir dir("lh-screens");
        std::ofstream(dir / "script.json") << c.script;
        GameRun r = runGame(dir, std::string(c.args) + " --store " + (dir / "store.db") +
                                     " --script " + (dir / "script.json"));
        ASSERT_EQ(r.code, 0) << r.err;
        int asked = 0;
        for (auto& call : r.dump["services"])
            asked += call["service"] == "screens" && call["detail"] == "settings";
        EXPECT_EQ(asked, 1) << r.dump["services"].dump();
        EXPECT_EQ(r.dump["statics"]["DesktopScreens.requested"], "settings") << "no window took it";
    }
}

} // namespace
} // namespace lh::test
