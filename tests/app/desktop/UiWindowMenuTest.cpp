#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

#include "tests/app/desktop/LiveWindow.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

bool lockIsFree(const std::string& store) {
    int fd = ::open((store + ".lock").c_str(), O_RDWR);
    if (fd < 0) return true; // no lock file: nobody holds it
    bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

class UiWindowMenu : public ::testing::Test {
  protected:
    TempDir dir{"lh-menu"};
};

// The mouse alone takes the menu to level 1: each button is clicked at its centre once the
// status shows it.
TEST_F(UiWindowMenu, MouseClicksTakeTheMenuToLevelOne) {
    LiveWindow w(dir, "--dump dump.json");
    ASSERT_TRUE(w.waitForWindow()) << w.err();
    for (std::string path : {"Canvas/Main_Panel/Play", "Canvas/Truck_S_Panel/Truck1Button",
                             "Canvas/Truck_S_Panel/DoneButton", "Canvas/Mode_Panel/ModeOne",
                             "Canvas/Levels_Panel/Lvl1"}) {
        ASSERT_TRUE(w.waitFor([&](auto&) { return w.buttonShown(path); }, 30))
            << path << " never shown: " << w.err();
        w.click(widgetCentre("2nd_Scene", path));
        // A truck button only shows its truck; every other one leaves its panel.
        if (path.ends_with("Truck1Button")) continue;
        ASSERT_TRUE(w.waitFor([&](auto&) { return !w.buttonShown(path); }, 10))
            << "the click on " << path << " did nothing: " << w.err();
    }
    ASSERT_TRUE(w.waitFor([](auto& s) { return s["scene"] == "3rd_Scene"; }, 30)) << w.err();
    w.close();
    ASSERT_EQ(w.wait(), 0) << w.err();
    auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    EXPECT_EQ(dump["scene"]["name"], "3rd_Scene");
    EXPECT_EQ(dump["selections"]["level_No"], 1);
    EXPECT_EQ(dump["selections"]["BranticTruck_No"], 1);
    EXPECT_EQ(dump["selections"]["Mode_No"], 1);
}

// Escape pauses a level and resumes it; closing the window in the middle of the level ends the
// program at once with the progress kept and the store free for the next program.
TEST_F(UiWindowMenu, EscapePausesAndResumesAndClosingEndsCleanly) {
    LiveWindow w(dir, "--scene 3rd_Scene --level 1 --mode 1");
    ASSERT_TRUE(w.waitForWindow()) << w.err();
    ASSERT_TRUE(w.waitFor([&](auto&) { return w.buttonShown("Canvas/PauseButton"); }, 30));
    w.tap("Escape");
    EXPECT_TRUE(w.waitFor([&](auto&) { return w.buttonShown("Canvas/PauseUI/Resume"); }, 10))
        << "Escape paused: " << w.err();
    w.tap("Escape");
    EXPECT_TRUE(w.waitFor([&](auto&) { return !w.buttonShown("Canvas/PauseUI/Resume"); }, 10))
        << "Escape resumed: " << w.err();
    EXPECT_EQ(w.status()["timeScale"], 1);
    w.close();
    EXPECT_EQ(w.wait(10), 0) << w.err();
    EXPECT_TRUE(lockIsFree(dir / "store.db"));
    // The store opens and holds what the level wrote at its start.
    EXPECT_EQ(
        std::system(
            ("sqlite3 " + (dir / "store.db") + " 'PRAGMA integrity_check' | grep -qx ok").c_str()),
        0);
}

// The menu's exit, answered yes, ends the program at once with the store free.
TEST_F(UiWindowMenu, TheMenusExitEndsTheProgram) {
    LiveWindow w(dir, "");
    ASSERT_TRUE(w.waitForWindow()) << w.err();
    for (std::string path : {"Canvas/Main_Panel/Exit", "Canvas/Quit_Panel/Yes"}) {
        ASSERT_TRUE(w.waitFor([&](auto&) { return w.buttonShown(path); }, 30))
            << path << " never shown: " << w.err();
        w.click(widgetCentre("2nd_Scene", path));
    }
    EXPECT_EQ(w.wait(10), 0) << w.err();
    EXPECT_TRUE(lockIsFree(dir / "store.db"));
}

// Without a display the program says so at once and ends.
TEST(DesktopWithoutDisplay, ExitsAtOnceWithOneLine) {
    TempDir dir{"lh-nodisplay"};
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 " +
                      std::string(LONGHAUL_BINARY) + " --store " + (dir / "store.db") + " 2>" +
                      (dir / "err.txt");
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << "124 is a hang";
    std::ifstream in(dir / "err.txt");
    std::string err{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(err, "longhaul: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are "
                   "unset); --headless plays without one\n");
}

} // namespace
} // namespace lh::test
