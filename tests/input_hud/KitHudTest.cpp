/*
 * Checks the HUD layouts against the real input system, which looks the controls up by name. The
 * complete touch layout must load without a log line and place its controls on the screen; a
 * layout lacking one control must log that name once. The references are filled during the load,
 * so both tests read them before running a frame.
 */
#include <gtest/gtest.h>

#include "input_hud/FindActiveObject.h"
#include "tests/input_hud/HudScene.h"

namespace lh::test {
namespace {

constexpr const char* kButtons[] = {
    "ShotButton",           "AimingButton",     "JumpButton",   "RunButton",    "RightRunButton",
    "RollButton",           "CrouchButton",     "ReloadButton", "WeaponButton", "VehicleButton",
    "PreviousWeaponButton", "NextWeaponButton", "RightButton",  "LeftButton",   "ForwardButton",
    "BackButton",           "BrakeButton"};

// The comparisons are strict, so rectangles that just touch do not overlap: with one spanning x 0
// to 80 and the other starting at 80, 80 < 80 is false.
bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Every control the input system looks up is there once, on screen, and reachable: no control
// of a panel covers another one of the same panel.
TEST_F(HudScene, TheTemplateHoldsEveryControlOnScreenWithoutOverlaps) {
    loadHud(true);
    EXPECT_TRUE(Log::lines().empty()) << Log::lines()[0];
    TovInputSystem& s = system();
    EXPECT_TRUE(s.Game && s.MovementJoystick && s.Touchfield && s.ShotButtonTouchfield);
    EXPECT_TRUE(s.ShotButton && s.BrakeButton) << "the lookups ran to the last name";

    std::vector<std::pair<std::string, ScreenRect>> walking, driving;
    for (const char* n : kButtons) {
        SCOPED_TRACE(n);
        SceneObject* o = findActiveObjectNamed(n);
        ASSERT_NE(o, nullptr);
        EXPECT_NE(o->getComponent<ButtonVirtual>(), nullptr);
        auto r = WidgetServer::current().screenRect(*o);
        ASSERT_TRUE(r);
        EXPECT_GE(r->x, 0);
        EXPECT_GE(r->y, 0);
        EXPECT_LE(r->x + r->width, 1280);
        EXPECT_LE(r->y + r->height, 720);
        EXPECT_GE(r->width, 80) << "big enough for a thumb";
        (o->parent()->name == "Driving" ? driving : walking).push_back({n, *r});
    }
    walking.push_back({"Joystick", *WidgetServer::current().screenRect(obj(pathOf("Joystick")))});
    // The panels are checked apart because a touch device shows one of them at a time once they
    // settle, so their controls may share a place.
    for (auto* panel : {&walking, &driving})
        for (size_t i = 0; i < panel->size(); ++i)
            for (size_t j = i + 1; j < panel->size(); ++j)
                EXPECT_FALSE(overlap((*panel)[i].second, (*panel)[j].second))
                    << (*panel)[i].first << " and " << (*panel)[j].first;
    EXPECT_NE(obj("Hud/MobileUI/Touch").getComponent<Touchfield>(), nullptr);
    // The shot button carries a touch area of its own, so the finger that shoots can also turn the
    // camera.
    EXPECT_NE(obj(pathOf("ShotButton")).getComponent<Touchfield>(), nullptr);
}

// A scene short of a control: the input system names the first missing one and stops there.
TEST_F(HudScene, AMissingControlIsNamedOnce) {
    loadFile(std::string(LONGHAUL_FIXTURES_DIR) + "/input_hud/NoJumpButton.json");
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_NE(Log::lines()[0].find("\"JumpButton\""), std::string::npos) << Log::lines()[0];
    // AimingButton is looked up before JumpButton and RunButton after it, so this pair shows where
    // the lookups stopped.
    EXPECT_TRUE(system().AimingButton);
    EXPECT_FALSE(system().RunButton) << "later references stay empty";
    tick(3); // and the frame update copes
    EXPECT_TRUE(Log::lines().size() == 1u) << Log::lines().back();
}

} // namespace
} // namespace lh::test
