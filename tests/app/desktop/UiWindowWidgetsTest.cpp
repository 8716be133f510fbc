#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/desktop/WindowRun.h"

namespace lh::test {
namespace {

// A screen rectangle in pixels.
struct Px {
    double x, y, w, h;
};

// A widget's rectangle at 1280x720 from its anchor, position and size in reference pixels
// (the canvas scaled by `scale`).
Px rectOf(double ax, double ay, double px, double py, double w, double h, double refW, double refH,
          double scale) {
    double cx = ax * refW + px, cy = ay * refH + py;
    return {(cx - w / 2) * scale, (cy - h / 2) * scale, w * scale, h * scale};
}
// The menu's canvas: 1920x1080 reference, two thirds at 1280x720.
Px menuRect(double ax, double ay, double px, double py, double w, double h) {
    return rectOf(ax, ay, px, py, w, h, 1920, 1080, 720.0 / 1080.0);
}
// The gameplay canvases: 1280x720 reference.
Px playRect(double ax, double ay, double px, double py, double w, double h) {
    return rectOf(ax, ay, px, py, w, h, 1280, 720, 1);
}
Px inset(Px r, double by) {
    return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by};
}
double in(const ImageRgba& img, Px r, const std::function<bool(Rgb)>& test) {
    return sharePx(img, r.x, r.y, r.w, r.h, test);
}

// A button's face: a clear blue.
bool buttonBlue(Rgb c) {
    return c.b > 0.35f && c.b > c.r + 0.2f && c.b > c.g + 0.05f;
}
// Label text: white, all three channels alike.
bool textWhite(Rgb c) {
    return c.r > 0.88f && c.g > 0.88f && c.b > 0.88f;
}
bool lockGold(Rgb c) {
    return c.r > 0.6f && c.g > 0.4f && c.b < 0.3f && c.r > c.b + 0.4f;
}

class UiWindowWidgets : public WindowTest {};

// The menu in the window: the main panel's title and buttons with their labels and the focus
// ring, then the level panel with the first level open and the others behind their locks.
TEST_F(UiWindowWidgets, MenuPanelsDrawTheirButtonsLabelsAndLocks) {
    script(R"([
      {"at": 1.0, "screenshot": "main.png"},
      {"at": 1.2, "click": "Canvas/Main_Panel/Play"},
      {"at": 1.4, "click": "Canvas/Truck_S_Panel/DoneButton"},
      {"at": 1.6, "click": "Canvas/Mode_Panel/ModeOne"},
      {"at": 2.2, "screenshot": "levels.png"}
    ])");
    WindowRun r = runWindow(dir, "--scene 2nd_Scene --script script.json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("font file"), std::string::npos) << r.err;

    ImageRgba main = shot("main.png");
    ASSERT_EQ(main.width, 1280) << r.err;
    Px play = menuRect(0.5, 0.5, 0, -20, 420, 110);
    EXPECT_GT(in(main, inset(play, 6), buttonBlue), 0.4) << "the Play button's face";
    EXPECT_GT(in(main, inset(play, 6), textWhite), 0.03) << "PLAY written on it";
    auto ring = [](Rgb c) { return c.r > 0.85f && c.g > 0.65f && c.b < 0.3f; };
    EXPECT_GT(in(main, {play.x + 20, play.y - 5, play.w - 40, 3}, ring), 0.6)
        << "the focus ring round Play, the panel's first button";
    Px exit = menuRect(0, 0, 120, 80, 180, 90);
    EXPECT_LT(in(main, {exit.x + 20, exit.y - 5, exit.w - 40, 3}, ring), 0.05) << "only there";
    EXPECT_GT(in(main, inset(exit, 4), buttonBlue), 0.3) << "the Exit button in the top left";
    EXPECT_GT(in(main, inset(exit, 4), textWhite), 0.03) << "EXIT written on it";
    Px title = menuRect(0.5, 0, 0, 180, 900, 140);
    EXPECT_GT(in(main, title, textWhite), 0.05) << "the title is written";
    EXPECT_LT(in(main, {20, title.y, 300, title.h}, textWhite), 0.01)
        << "beside the title nothing is written";
    Px slider = menuRect(1, 1, -220, -200, 260, 40);
    EXPECT_GT(in(main, slider, [](Rgb c) { return c.b > 0.7f && c.r < 0.5f; }), 0.01)
        << "the music slider's filled part";
    EXPECT_GT(in(main, slider, textWhite), 0.05) << "and its handle";

    ImageRgba levels = shot("levels.png");
    ASSERT_EQ(levels.width, 1280);
    Px lvl1 = menuRect(0, 0.5, 360, -160, 200, 200);
    Px lvl2 = menuRect(0.5, 0.5, -300, -160, 200, 200);
    EXPECT_GT(in(levels, inset(lvl1, 6), buttonBlue), 0.3) << "level 1 is open";
    EXPECT_LT(in(levels, lvl1, lockGold), 0.01) << "level 1 has no lock";
    EXPECT_GT(in(levels, inset(lvl1, 40), textWhite), 0.03) << "its number";
    EXPECT_GT(in(levels, lvl2, lockGold), 0.05) << "level 2 shows its lock";
    EXPECT_LT(in(levels, inset(lvl2, 6), buttonBlue), 0.1) << "a locked level is not blue";
}

// The HUD while the autopilot drives level 1: the level label, the horn and the exit and pause
// buttons beside the minimap, each with its caption.
TEST_F(UiWindowWidgets, DrivingHudDrawsItsButtons) {
    script(drivingShots(18, 26));
    WindowRun r = runWindow(dir, "--scene 3rd_Scene --level 1 --mode 1 --autoplay --seconds 26.2 "
                                 "--script script.json --dump dump.json");
    ASSERT_NE(r.code, 2) << r.err;
    auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    int at = firstDrivingShot(dump, 18, 26, "MainDriveCanvas/ControlsButtons/Horn");
    ASSERT_GE(at, 0) << "not driving between 18 and 26 s: " << r.err;
    std::string name = "driving" + std::to_string(at) + ".png";
    ImageRgba img = shot(name);
    ASSERT_EQ(img.width, 1280) << r.err;
    for (auto [what, rect] : {std::pair{"horn", playRect(1, 0.5, -100, 60, 110, 110)},
                              std::pair{"exit", playRect(1, 0, -500, 60, 120, 90)},
                              std::pair{"pause", playRect(1, 0, -380, 60, 90, 90)}}) {
        EXPECT_GT(in(img, inset(rect, 5), buttonBlue), 0.3) << what;
        EXPECT_GT(in(img, inset(rect, 5), textWhite), 0.02) << what << "'s caption";
    }
    EXPECT_GT(in(img, playRect(0, 0, 120, 45, 40, 40), textWhite), 0.05) << "the level label";
}

// The complete panel, reached at once by a call: its dark cover over the world and its three
// buttons with their captions.
TEST_F(UiWindowWidgets, CompletePanelDrawsItsCoverAndButtons) {
    script(R"([
      {"at": 0.5, "call": "GamePlayManager.LevelComplete_______"},
      {"at": 1.0, "screenshot": "complete.png"}
    ])");
    WindowRun r = runWindow(dir, "--scene 3rd_Scene --level 1 --mode 1 --script script.json");
    ASSERT_EQ(r.code, 0) << r.err;
    ImageRgba img = shot("complete.png");
    ASSERT_EQ(img.width, 1280) << r.err;
    for (auto [what, rect] : {std::pair{"next", playRect(0.5, 0.5, 0, 60, 300, 72)},
                              std::pair{"restart", playRect(0.5, 0.5, -170, 160, 260, 72)},
                              std::pair{"home", playRect(0.5, 0.5, 170, 160, 260, 72)}}) {
        EXPECT_GT(in(img, inset(rect, 5), buttonBlue), 0.4) << what;
        EXPECT_GT(in(img, inset(rect, 5), textWhite), 0.02) << what << "'s caption";
    }
    EXPECT_GT(in(img, {300, 40, 500, 80}, [](Rgb c) { return c.r < 0.45f && c.g < 0.45f; }), 0.9)
        << "the sky behind the cover is darkened";
}

} // namespace
} // namespace lh::test
