/*
 * Drives the in-game HUD frame by frame and reads back what it shows. A test writes flags and
 * values on the character, the gun or the HUD, runs frames with tick(), then reads widgets by
 * their path in the scene. Tables hold one situation a row. Where the loop calls reload(), a row
 * starts from the scene as laid out; elsewhere the rows share one scene and must set the values
 * they depend on.
 */
#include <gtest/gtest.h>

#include "platform/ui/WidgetServer.h"
#include "tests/input_hud/ArmedHud.h"

namespace lh::test {
namespace {

constexpr float kEase = 5.0f / 60.0f; // the crosshair's easing factor in a 1/60 s frame

// The crosshair widens by the spread each frame and eases back at 5/s: it shows the added size
// from the next frame on, stays wide while the spread lasts, and freezes with time stopped.
TEST_F(ArmedHud, TheCrosshairWidensWithTheWeaponsSpread) {
    struct Case {
        const char* what;
        bool armed;
        float spread, sensibility, timeScale;
        int frames;
        float size, scale; // CurrentSize and the drawn scale after the frames
    } cases[] = {
        {"unarmed", false, 1, 0.15f, 1, 2, 1, 1},
        {"armed, no spread", true, 0, 0.15f, 1, 2, 1, 1},
        {"one frame: the added size is not drawn yet", true, 1, 0.15f, 1, 1, 1.45f, 1},
        {"two frames", true, 1, 0.15f, 1, 2, 1 + (1 - kEase) * 0.45f + 0.45f,
         1 + (1 - kEase) * 0.45f},
        {"a lasting spread holds it wide", true, 1, 0.15f, 1, 600, 1 + 0.45f / kEase,
         1 + 0.45f / kEase - 0.45f},
        {"half the spread, twice the sensibility", true, 0.5f, 0.3f, 1, 1, 1.45f, 1},
        {"time stopped", true, 1, 0.15f, 0, 30, 1, 1},
    };
    // A frame eases the size towards 1, draws it, then adds 0.45 for spread 1 at sensibility 0.15.
    // Frame one draws 1 and leaves 1.45; frame two eases to 1 + 0.9167 * 0.45 = 1.4125, draws that
    // and leaves 1.8625. It settles where the easing takes off what is added: 0.45 / kEase = 5.4,
    // so the size ends at 6.4 and the drawn scale at 5.95.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload();
        engine->time.timeScale = c.timeScale;
        arm(c.armed);
        gun().ShotErrorProbability = c.spread;
        hud().CrosshairSensibility = c.sensibility;
        tick(c.frames);
        EXPECT_NEAR(hud().CurrentSize, c.size, 2e-3f);
        SceneObject& cross = obj("Hud/AllUI/Crosshair");
        EXPECT_NEAR(cross.localScale().x, c.scale, 2e-3f);
        // 44 is the crosshair's width at scale 1 and 640 the middle of the 1280-pixel screen, so
        // scaling about a corner would move the centre and fail.
        auto r = WidgetServer::current().screenRect(cross);
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->width, 44 * c.scale, 0.1f) << "drawn at its scale";
        EXPECT_NEAR(r->centre().x, 640, 0.01f) << "about its centre";
    }
}

// The scope picture shows while aiming a scope weapon that has one, with the weapon's picture.
TEST_F(ArmedHud, TheScopeShowsOnlyWhileAimingAScopeWithAPicture) {
    struct Case {
        const char* what;
        bool armed, aiming;
        WeaponAimMode mode;
        const char* picture;
        bool shown;
    } cases[] = {
        {"aiming the scope", true, true, WeaponAimMode::Scope, "scope_fine", true},
        {"a scope without a picture", true, true, WeaponAimMode::Scope, "", false},
        {"not aiming", true, false, WeaponAimMode::Scope, "scope_fine", false},
        {"aiming over the sights", true, true, WeaponAimMode::CameraApproach, "scope_fine", false},
        {"put away", false, true, WeaponAimMode::Scope, "scope_fine", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload();
        // The gun is handed out in every row and the flag overwritten afterwards, so "put away"
        // still has a scope weapon with a picture and IsArmed alone hides the scope.
        arm(true);
        gun().AimMode = c.mode;
        gun().ScopeTexture = c.picture;
        player().IsAiming = c.aiming;
        player().IsArmed = c.armed;
        tick();
        EXPECT_EQ(shown("Hud/AllUI/Scope"), c.shown);
        if (c.shown) {
            EXPECT_EQ(comp<Image>("Hud/AllUI/Scope").sprite, c.picture);
        }
        player().IsAiming = false;
        tick();
        EXPECT_FALSE(shown("Hud/AllUI/Scope")) << "gone when the aim ends";
    }
}

// The text does not depend on the sum of the counts: 2147483647 and -2147483648 add up to -1, yet
// that row expects both numbers in white. "No ammo" in red is expected for 0/0 and -1/0, while 0/5
// still prints its numbers.
TEST_F(ArmedHud, TheRoundsReadMagazineOverReserveOrNoAmmo) {
    struct Case {
        const char* what;
        bool weapon;
        int magazine, reserve;
        const char* text;
        Color colour;
        const char* name;
    } cases[] = {
        {"loaded", true, 12, 60, "12/60", {1, 1, 1, 1}, "Rifle"},
        {"empty magazine, rounds in reserve", true, 0, 5, "0/5", {1, 1, 1, 1}, "Rifle"},
        {"nothing left", true, 0, 0, "No ammo", {1, 0, 0, 1}, "Rifle"},
        {"below nothing", true, -1, 0, "No ammo", {1, 0, 0, 1}, "Rifle"},
        {"large counts",
         true,
         2147483647,
         -2147483647 - 1,
         "2147483647/-2147483648",
         {1, 1, 1, 1},
         "Rifle"},
        {"no weapon", false, 12, 60, "", {1, 1, 1, 1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload();
        arm(c.weapon);
        gun().BulletsAmounts = c.magazine;
        gun().TotalBullets = c.reserve;
        tick();
        EXPECT_EQ(label("BulletsCount").text, c.text);
        if (c.weapon) {
            EXPECT_EQ(label("BulletsCount").color, c.colour);
        }
        EXPECT_EQ(label("WeaponName").text, c.name);
    }
    // A shot changes the text the next frame.
    arm(true);
    // The last row took the weapon away, hence the arm(true) before this. With 3 rounds and no
    // reserve the label shows a count, and lowering the magazine must reach it in one tick.
    gun().BulletsAmounts = 3;
    gun().TotalBullets = 0;
    tick();
    gun().BulletsAmounts = 2;
    tick();
    EXPECT_EQ(label("BulletsCount").text, "2/0");
}

// The bar eases towards the health at 10/s of scaled time.
TEST_F(ArmedHud, TheHealthBarEasesTowardsTheHealth) {
    Image& bar = comp<Image>("Hud/AllUI/HealthFrame/HealthBar");
    struct Case {
        const char* what;
        float health, timeScale;
        int frames;
        float fill;
    } cases[] = {
        {"one frame", 50, 1, 1, 1 - 0.5f * 10 / 60.0f},
        {"two frames", 50, 1, 2, 1 - 0.5f * (1 - (50.0f / 60) * (50.0f / 60))},
        {"settled", 50, 1, 300, 0.5f},
        {"dead", 0, 1, 300, 0},
        {"time stopped", 0, 0, 60, 1},
    };
    // A frame closes 10/60, a sixth, of the gap. From full towards 50 health the fill goes 1,
    // 0.9167, 0.8472, as the gap of 0.5 shrinks to 0.4167 and then 0.3472.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled up by hand, or a row would start where the last one's easing ended.
        bar.fillAmount = 1;
        player().Health = c.health;
        engine->time.timeScale = c.timeScale;
        tick(c.frames);
        EXPECT_NEAR(bar.fillAmount, c.fill, 1e-4f);
    }
}

// The on-screen panels are left as laid out for 0.1 s, then follow the device and the driving.
TEST_F(ArmedHud, ThePanelsFollowTheDeviceAndTheDriving) {
    struct Case {
        const char* what;
        bool mobile, driving;
        int frames;
        bool ui, walking, drivingPanel;
    } cases[] = {
        {"desktop, before 0.1 s", false, false, 3, true, true, true},
        {"desktop", false, false, 10, false, true, true},
        {"desktop, driving", false, true, 10, false, true, true},
        {"touch, on foot", true, false, 10, true, true, false},
        {"touch, driving", true, true, 10, true, false, true},
        {"touch, before 0.1 s", true, true, 3, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload();
        hud().IsMobile = c.mobile;
        player().IsDriving = c.driving;
        // At 1/60 s a frame, 3 frames are 0.05 s and 10 are about 0.17 s, one on either side of
        // the 0.1 s wait.
        tick(c.frames);
        EXPECT_EQ(shown("Hud/MobileUI"), c.ui);
        // These read the panels' own flags. On a desktop both stay true under the hidden MobileUI,
        // which shows that the parent alone is switched off.
        EXPECT_EQ(obj("Hud/MobileUI/Walking").activeSelf(), c.walking);
        EXPECT_EQ(obj("Hud/MobileUI/Driving").activeSelf(), c.drivingPanel);
    }
}

// F2 toggles the whole HUD, Tab the help line; death hides the HUD every frame, so F2 then shows
// it for one frame only.
TEST_F(ArmedHud, F2AndTabToggleAndDeathHides) {
    struct Case {
        const char* what;
        bool dead, f2Allowed;
        const char* key;
        int presses;
        bool all, help;
    } cases[] = {
        {"as laid out", false, true, nullptr, 0, true, true},
        {"F2", false, true, "F2", 1, false, true},
        {"F2 twice", false, true, "F2", 2, true, true},
        {"F2 not allowed", false, false, "F2", 1, true, true},
        {"Tab", false, true, "Tab", 1, true, false},
        {"Tab twice", false, true, "Tab", 2, true, true},
        {"dead", true, true, nullptr, 0, false, true},
        {"dead, F2", true, true, "F2", 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reload();
        hud().HiddenUIWhenPressF2 = c.f2Allowed;
        player().IsDead = c.dead;
        tick();
        // Rows with a null key have 0 presses, so press() never gets the null.
        for (int i = 0; i < c.presses; ++i)
            press(c.key);
        EXPECT_EQ(obj("Hud/AllUI").activeSelf(), c.all);
        EXPECT_EQ(obj("Hud/AllUI/Help").activeSelf(), c.help);
    }
    // Dead, F2 shows the HUD in the frame it goes down; the next frame hides it again.
    input().setKey("F2", true);
    // The scene is still the last row's: dead, with F2 allowed. Death hides the HUD first and the
    // key then flips it to shown, so swapping these two steps within the frame would fail here.
    tick();
    EXPECT_TRUE(obj("Hud/AllUI").activeSelf());
    input().setKey("F2", false);
    tick();
    EXPECT_FALSE(obj("Hud/AllUI").activeSelf());
}

// With HiddenWhenDriving the crosshair goes while driving; aiming leaves it as it was. Death
// hides it.
TEST_F(ArmedHud, TheCrosshairHidesWhileDrivingUnlessAiming) {
    auto crosshair = [&] { return obj("Hud/AllUI/Crosshair").activeSelf(); };
    tick();
    EXPECT_TRUE(crosshair());
    player().IsDriving = true;
    tick();
    EXPECT_FALSE(crosshair()) << "driving";
    // Driving ends in the same frame the aim begins. A HUD that went on updating the crosshair
    // would show it again; staying hidden proves that aiming skips the update.
    player().IsAiming = true;
    player().IsDriving = false;
    tick();
    EXPECT_FALSE(crosshair()) << "aiming keeps the last frame's";
    player().IsAiming = false;
    tick();
    EXPECT_TRUE(crosshair()) << "back on foot";
    player().IsDead = true;
    // Aiming is set as well, so the driving rule is skipped and death is what hides the crosshair.
    player().IsAiming = true;
    tick();
    EXPECT_FALSE(crosshair()) << "dead";
    player().IsDead = false;
    player().IsAiming = false;
    tick();
    EXPECT_TRUE(crosshair());
}

TEST_F(ArmedHud, ThePromptNamesWhatFDoes) {
    struct Case {
        bool pickup, vehicle;
        const char* text;
    } cases[] = {
        {false, false, ""},
        {true, false, "Press [F] to pick up weapon"},
        {false, true, "Press [F] to drive the vehicle"},
        {true, true, "Press [F] to drive the vehicle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both flags are written in each row since the scene is shared. With both set, the
        // vehicle's prompt wins.
        player().ToPickupWeapon = c.pickup;
        player().ToEnterVehicle = c.vehicle;
        tick();
        EXPECT_EQ(label("InteractText").text, c.text);
    }
}

} // namespace
} // namespace lh::test
