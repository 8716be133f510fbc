#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>

#include "tests/app/desktop/LiveWindow.h"
#include "tests/app/desktop/WindowRun.h"

namespace lh::test {
namespace {

// The muzzle flash's orange and its pale core, lit.
bool flashOrange(Rgb c) {
    return c.r > 0.85f && c.g > 0.4f && c.g < 0.8f && c.b < 0.35f;
}
// The range's backstop and targets, a pale grey-beige.
bool wallBeige(Rgb c) {
    return c.r > 0.5f && c.r < 0.8f && std::abs(c.r - c.g) < 0.06f && c.r - c.b > 0.03f &&
           c.r - c.b < 0.15f;
}
// The guns' dark grey metal and polymer, lit or in shade.
bool gunDark(Rgb c) {
    return c.r < 0.32f && c.g < 0.32f && c.b < 0.35f && std::abs(c.r - c.g) < 0.04f &&
           std::abs(c.g - c.b) < 0.06f;
}

class UiWindowWeapons : public WindowTest {
  protected:
    void pad(const std::string& action) {
        std::ofstream(dir / "pad.json", std::ios::app) << action << "\n";
    }
    const nlohmann::json& snap(const nlohmann::json& d, const char* name) {
        return d["snapshots"][name];
    }
};

// The firing range played by real mouse, keys and a pad: 2 takes the rifle, the right button
// aims (the camera goes to the rifle, the field of view narrows), the left button fires (a
// flash at the muzzle), R reloads, the wheel switches back to the pistol, the pad's left
// trigger aims and its right trigger fires, its bumper switches to unarmed, and the left
// button then punches. The pointer is held in the window. The screenshots and snapshots come
// from the script, at times the test waits for before it acts.
TEST_F(UiWindowWeapons, MouseKeysAndPadAimFireReloadSwitchAndPunch) {
    script(R"([
      {"at": 0.3, "move": "Character", "position": [-40, 0, 12]},
      {"at": 4, "screenshot": "armed.png"}, {"at": 4.02, "dump": "armed"},
      {"at": 7, "screenshot": "aimed.png"}, {"at": 7.02, "dump": "aimed"},
      {"at": 8.8, "screenshot": "fired.png"}, {"at": 8.82, "dump": "fired"},
      {"at": 60, "dump": "end"}
    ])");
    pad(R"({"plug": true})");
    LiveWindow w(dir, "--scene Kit_Playground --script script.json --dump dump.json",
                 "LONGHAUL_TEST_PAD=" + (dir / "pad.json"));
    ASSERT_TRUE(w.waitForWindow()) << w.err();
    auto at = [&](double t) {
        return w.waitFor([&](const nlohmann::json& s) { return s["time"] >= t; }, 40);
    };
    // Waits until the character's status passes `test`.
    auto until = [&](auto test, double seconds = 10) {
        return w.waitFor(
            [&](const nlohmann::json& s) {
                return s.contains("character") && test(s["character"]);
            },
            seconds);
    };
    auto character = [&](const char* key, const nlohmann::json& value) {
        return until(
            [&](const nlohmann::json& c) { return c.value(key, nlohmann::json()) == value; });
    };
    auto padTap = [&](const char* button) {
        pad(std::string(R"({"button": ")") + button + R"(", "down": true})");
        LiveWindow::sleepFor(0.15);
        pad(std::string(R"({"button": ")") + button + R"(", "down": false})");
    };
    auto padTrigger = [&](const char* axis,
                          const std::function<bool(const nlohmann::json&)>& done) {
        pad(std::string(R"({"axis": ")") + axis + R"(", "value": 1})");
        bool ok = until(done);
        pad(std::string(R"({"axis": ")") + axis + R"(", "value": 0})");
        return ok;
    };
    auto click = [&](int button) {
        w.mouseDown(button);
        LiveWindow::sleepFor(0.15);
        w.mouseUp(button);
    };

    ASSERT_TRUE(at(1.5)) << w.err();
    w.tap("2");
    ASSERT_TRUE(character("weapon", "Rifle")) << "2 takes the rifle: " << w.status().dump();
    // Held in the window: the pointer sent to the screen's far corner stays on the window.
    w.moveTo(1900, 1060);
    LiveWindow::sleepFor(0.2);
    Vec3 p = w.pointer();
    EXPECT_TRUE(p.x < 1900 && p.y < 1060) << "the pointer is at " << p.x << ", " << p.y;

    ASSERT_TRUE(at(4.3)) << w.err();
    click(3);
    ASSERT_TRUE(character("aiming", true)) << "the right button aims: " << w.status().dump();

    ASSERT_TRUE(at(7.3)) << w.err();
    w.mouseDown(1);
    ASSERT_TRUE(until([](auto& c) { return c.value("rounds", 30) <= 28; }))
        << "the left button fires: " << w.status().dump();
    w.mouseUp(1);

    ASSERT_TRUE(at(9)) << w.err();
    w.tap("r");
    ASSERT_TRUE(character("rounds", 30)) << "R reloads: " << w.status().dump();
    ASSERT_TRUE(character("reloading", false));
    EXPECT_TRUE(character("aiming", false)) << "a reload ends the aim";
    w.wheel(-1);
    ASSERT_TRUE(character("weapon", "Pistol")) << "the wheel goes back: " << w.status().dump();

    LiveWindow::sleepFor(0.5); // the hands reach the pistol
    ASSERT_TRUE(padTrigger("lefttrigger", [](auto& c) { return c["aiming"] == true; }))
        << "the left trigger aims: " << w.status().dump();
    ASSERT_TRUE(padTrigger("righttrigger", [](auto& c) { return c.value("rounds", 12) < 12; }))
        << "the right trigger fires: " << w.status().dump();
    // Pistol, rifle, then past the locked two to the empty hand.
    padTap("rightshoulder");
    ASSERT_TRUE(character("weaponID", 1)) << w.status().dump();
    padTap("rightshoulder");
    ASSERT_TRUE(character("weaponID", -1)) << "the bumpers switch: " << w.status().dump();
    click(1);
    ASSERT_TRUE(character("attacking", true)) << "unarmed, the left button punches";
    w.close();
    ASSERT_EQ(w.wait(), 0) << w.err();

    nlohmann::json d = dump();
    ASSERT_FALSE(snap(d, "fired").is_null()) << "every step came before the shots it needs";
    EXPECT_NEAR(dumpedField(snap(d, "armed"), "CameraRig/Camera", "Camera", "fieldOfView"), 60,
                0.5);
    EXPECT_NEAR(dumpedField(snap(d, "aimed"), "CameraRig/Camera", "Camera", "fieldOfView"), 40,
                0.5);

    ImageRgba armed = shot("armed.png"), aimed = shot("aimed.png"), fired = shot("fired.png");
    ASSERT_EQ(armed.width, 1280) << w.err();
    // Aiming, the camera sits on the rifle, looking along it: its stock and sights fill the
    // bottom of the middle, and the backstop ahead shows larger in the narrower view.
    EXPECT_GT(share(aimed, 0.44, 0.62, 0.56, 1, gunDark), 0.4);
    EXPECT_LT(share(armed, 0.44, 0.62, 0.56, 1, gunDark), 0.05);
    const double wallArmed = share(armed, 0, 0, 1, 1, wallBeige);
    EXPECT_GT(wallArmed, 0.02);
    EXPECT_GT(share(aimed, 0, 0, 1, 1, wallBeige), 1.4 * wallArmed);
    // Firing puts a flash at the muzzle, ahead of the camera.
    EXPECT_EQ(share(aimed, 0, 0, 1, 1, flashOrange), 0);
    EXPECT_GT(share(fired, 0.4, 0.4, 0.6, 0.7, flashOrange), 0.02);
}

} // namespace
} // namespace lh::test
