/*
 * Drives the level manager inside the gameplay scene, through its buttons or by direct calls, and
 * checks what it changes: the stored settings, time scale, audio, cameras, canvases and vehicle
 * bodies. A test opens a level, advances it by ticks or seconds, triggers one action and reads the
 * result. Settings, the driving scheme, the listener volume and the log are reached statically, so
 * tests and cases set or clear them first where the outcome depends on them.
 */
#include <limits>

#include "input_hud/ButtonVirtual.h"
#include "level_play/GameplayScene.h"
#include "level_play/Level_NO_Script.h"
#include "platform/audio/AudioListener.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/vehicle_package/DrivingControls.h"

namespace lh::test {
namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class Manager : public GameplayScene {};

TEST_F(Manager, RunSetUp) {
    // The control setting, the scheme and the time scale are first put at values other than the
    // expected ones, so the checks prove a reset and not a default.
    Settings::set(progress::control, 1);
    DrivingControls::setScheme(DrivingScheme::SteeringWheel);
    open(5);
    engine->time.timeScale = 0.5f;
    tick();
    EXPECT_FLOAT_EQ(engine->time.timeScale, 1);
    EXPECT_EQ(engine->time.targetFrameRate, 0);
    EXPECT_EQ(Settings::get(progress::control), 0) << "every run starts with touch buttons";
    EXPECT_EQ(DrivingControls::scheme, DrivingScheme::Buttons);
    EXPECT_FLOAT_EQ(manager().musicVolume, 0.3f);
    // The run button counts as held without looking pressed, so the driver runs from the start
    // while the HUD shows the button at rest.
    EXPECT_TRUE(comp<ButtonVirtual>("DriverCanvas/OnFootControls/RunButton").IsPressed);
    EXPECT_FALSE(comp<ButtonVirtual>("DriverCanvas/OnFootControls/RunButton").IsPressedVisual);
    EXPECT_EQ(calls("ads", "showTopRightBanner"), 1u);
    tick();
    EXPECT_FLOAT_EQ(comp<AudioSource>("Audio/Music").volume, 0.3f);
    // Music and effects take different routes: the music volume ends up on the music source, while
    // the effects volume sets the listener.
    manager().SetVolume(0.7f);
    manager().SetSfx(0.4f);
    tick();
    EXPECT_FLOAT_EQ(comp<AudioSource>("Audio/Music").volume, 0.7f);
    EXPECT_FLOAT_EQ(AudioListener::volume, 0.4f);
    // The listener volume is static and outlives this test, so it goes back to full for the tests
    // that follow.
    AudioListener::volume = 1;
}

TEST_F(Manager, PauseAndResumeOnFootAndAboard) {
    open(1);
    runUntil(16);
    // On foot: the canvases swap, the truck's body is left alone.
    bool kinematic = body("Truck").isKinematic;
    click("Canvas/PauseButton");
    EXPECT_TRUE(shown("Canvas/PauseUI"));
    EXPECT_FALSE(shown("DriverCanvas/OnFootControls"));
    EXPECT_TRUE(shown("MainDriveCanvas"));
    EXPECT_EQ(body("Truck").isKinematic, kinematic);
    EXPECT_FLOAT_EQ(engine->time.timeScale, 1) << "pausing does not stop time";
    click("Canvas/PauseUI/Resume");
    EXPECT_FALSE(shown("Canvas/PauseUI"));
    EXPECT_TRUE(shown("DriverCanvas/OnFootControls"));
    EXPECT_FALSE(shown("MainDriveCanvas"));

    // Aboard with the engine running: the truck is held, and released again on resume.
    moveTo("Driver", "Truck/EnterZone");
    runFor(0.2);
    click("Canvas/EnterButton");
    runFor(2.2);
    click("Canvas/StartButton");
    EXPECT_FALSE(body("Truck").isKinematic);
    // Called directly rather than clicked; what differs from the pause on foot is that the driver
    // is now aboard with the engine running.
    manager().Pause_Button();
    EXPECT_TRUE(body("Truck").isKinematic);
    EXPECT_TRUE(shown("MainDriveCanvas")) << "aboard the driving canvas stays";
    manager().Resumec_Button();
    EXPECT_FALSE(body("Truck").isKinematic);
}

TEST_F(Manager, CompletePaysAndUnlocksByTheRules) {
    // One completion per row. With storedAbsent set, "levels" is not written at all, which is a
    // different start from a stored 0, and the stored column is then ignored.
    struct Case {
        int mode, level, stored;
        bool storedAbsent;
        int expectLevels;
        bool expectModeLine;
    } cases[] = {
        {1, 1, 0, true, 2, true},     // a fresh install completes level 1 into "levels" 2
        {1, 3, 4, false, 4, true},    // never lowered
        {1, 3, 3, false, 4, true},    // raised to the completed level + 1
        {1, 9, 9, false, 10, true},   // the last raise
        {1, 10, 10, false, 10, true}, // 10 or more is never raised
        {0, 5, 2, false, 2, false},   // mode 0 pays but unlocks nothing and logs nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The framework sets the fixture up once per test, so it is torn down and set up by hand
        // to keep one row's coins and unlocks out of the next.
        TearDown();
        SetUp();
        Settings::set(progress::Coin, 40);
        if (!c.storedAbsent) Settings::set(progress::levels, c.stored);
        open(c.level, c.mode);
        tick(2);
        // Cleared after the opening ticks, so the first line found below comes from the completion
        // itself.
        Log::clear();
        manager().LevelComplete_______();
        EXPECT_TRUE(shown("Canvas/CompleteUI"));
        EXPECT_FLOAT_EQ(manager().musicVolume, 0);
        // A completion pays 200 in either mode: 40 + 200 = 240.
        EXPECT_EQ(Settings::get(progress::Coin), 240);
        EXPECT_EQ(Settings::get(progress::levels), c.expectLevels);
        // This comes out true in every row: the first starts without the key but mode 1 writes it,
        // and the others were seeded with one.
        EXPECT_EQ(Settings::has(progress::levels), !c.storedAbsent || c.mode == 1);
        bool modeLine = !Log::lines().empty() && Log::lines().front() == "Mode 1";
        EXPECT_EQ(modeLine, c.expectModeLine);
        EXPECT_FLOAT_EQ(engine->time.timeScale, 1) << "completion does not touch time";
    }
}

// Seeded stores and the --level option can hold any int32; a sum past the end stays there.
TEST_F(Manager, CompletionSumsStopAtTheEndOfTheRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Each row puts one sum at a limit of int32, where plain addition would overflow or the result
    // would fall below what is stored.
    struct Case {
        int level;
        int32_t coins;
        int32_t expectCoins, expectLevels;
    } cases[] = {
        {kMax, 40, 240, kMax},    // the next level of the last number
        {1, kMax - 100, kMax, 2}, // a balance near the top
        {kMin, 40, 240, 0},       // nothing below the stored value is unlocked
    };
    // Traced: kMax - 100 + 200 would pass the end by 100, so the balance stops at kMax. Level kMax
    // has no successor, so kMax itself is stored. Level kMin would unlock kMin + 1, which is below
    // the unset value 0, so "levels" still reads 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        Settings::set(progress::Coin, c.coins);
        open(c.level);
        tick(2);
        manager().LevelComplete_______();
        EXPECT_EQ(Settings::get(progress::Coin), c.expectCoins);
        EXPECT_EQ(Settings::get(progress::levels), c.expectLevels);
    }
}

TEST_F(Manager, NextLevelAndTheWaysOut) {
    // Level 9 reloads the scene as level 10, level 10 leads to the menu scene instead of an
    // eleventh level, and level 12 keeps both its scene and its number.
    struct Case {
        int level;
        std::string scene;
        int levelAfter;
    } cases[] = {{9, kYard, 10}, {10, "2nd_Scene", 10}, {12, kYard, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        open(c.level);
        tick(2);
        // Time is stopped first, so the check after the press shows that the button restores it
        // before a scene change.
        engine->time.timeScale = 0;
        // Sounds played while the level opened are already in this count, so only the difference
        // matters.
        size_t plays = calls("audio", "play");
        manager().Next_Button();
        EXPECT_FLOAT_EQ(engine->time.timeScale, 1);
        EXPECT_EQ(calls("audio", "play"), plays + 1) << "the tap sound";
        tick();
        EXPECT_EQ(engine->activeSceneName(), c.scene);
        EXPECT_EQ(MenuUI__Managar::level_No, c.levelAfter);
        if (c.level == 12) {
            EXPECT_NE(engine->find("GameManager"), nullptr) << "no reload";
        }
    }
    open(4);
    tick(2);
    manager().Home_Home();
    tick();
    EXPECT_EQ(engine->activeSceneName(), "2nd_Scene");
}

TEST_F(Manager, FailFreezesTimeAndRestartRestoresIt) {
    // The moment of failure matters because different things are running then: the intro's own
    // sequence at 3 s, the camera rig on foot at 16 s, and with slowMotion a time scale that is
    // already changed.
    struct Case {
        const char* when;
        double at;
        bool slowMotion; // the L key's slow motion runs when the run fails
    };
    for (Case c : {Case{"during the intro", 3, false}, Case{"on foot", 16, false},
                   Case{"on foot in slow motion", 16, true}}) {
        SCOPED_TRACE(c.when);
        if (c.at < 5)
            open(6);
        else
            openFullScene(6); // the game's own camera rig follows the driver

        runUntil(c.at);
        if (c.slowMotion) {
            // The key is held for one tick and released for another, so it registers as a single
            // press.
            Input::current().setKey("L", true);
            tick();
            Input::current().setKey("L", false);
            tick();
            // Without this guard the third case could pass as a plain repeat of the second.
            ASSERT_LT(engine->time.timeScale, 1);
        }
        Level_NO_Script& label = comp<Level_NO_Script>("Canvas/LevelLabel");
        // No tick separates starting the routine from the checks below, so it must freeze time,
        // hide the truck and show the panel before its first wait.
        label.startRoutine(label.loadFail());
        EXPECT_FLOAT_EQ(engine->time.timeScale, 0);
        EXPECT_TRUE(shown("Canvas/FailUI"));
        EXPECT_FALSE(shown("Truck"));
        EXPECT_FLOAT_EQ(manager().musicVolume, 0);
        EXPECT_FALSE(comp<DrivingControls>("GameManager").enabled());
        // The scaled clock is noted here and compared after two waits and a key press. Anything
        // that sets the time scale above zero in between, even briefly, would move it.
        double scaled = engine->time.time;
        runFor(2);
        Input::current().setKey("L", true); // nor does the slow-motion key thaw it
        tick();
        Input::current().setKey("L", false);
        runFor(3);
        EXPECT_FLOAT_EQ(engine->time.timeScale, 0) << "the freeze holds under the camera";
        EXPECT_DOUBLE_EQ(engine->time.time, scaled) << "the run stays frozen";
        if (c.at < 5) {
            EXPECT_FALSE(shown("Canvas/DarkScreen2")) << "the intro waits too";
        }
        // A failed run does not write the coin key at all, not even as 0.
        EXPECT_EQ(Settings::has(progress::Coin), false);
        click("Canvas/FailUI/Restart");
        tick();
        EXPECT_FLOAT_EQ(engine->time.timeScale, 1);
        EXPECT_FLOAT_EQ(engine->time.fixedDeltaTime, 0.02f) << "a slow motion's step ends too";
        EXPECT_EQ(engine->activeSceneName(), c.at < 5 ? kYard : "3rd_Scene");
        EXPECT_TRUE(shown("Intro")) << "a fresh run";
        EXPECT_EQ(MenuUI__Managar::level_No, 6);
    }
}

TEST_F(Manager, TruckLeavingTheWorldOrLyingOverturnedFailsTheRun) {
    open(2);
    boardAndStart();
    // Far below the ground, so the failure comes from the height and needs no waiting time.
    obj("Truck").setPosition({0, -40, 0});
    tick(2);
    EXPECT_TRUE(shown("Canvas/FailUI"));
    EXPECT_FLOAT_EQ(engine->time.timeScale, 0);

    open(5);
    boardAndStart();
    // A kinematic body is not moved by physics, so the truck cannot roll back onto its wheels
    // during the wait.
    body("Truck").setKinematic(true); // held on its roof
    obj("Truck").setRotation(Quat::euler(0, 0, 180));
    // The limit lies between the two checks: no failure after 4.8 s upside down, failure by 5.2 s.
    runFor(4.8);
    EXPECT_FALSE(shown("Canvas/FailUI")) << "a few seconds to right itself";
    runFor(0.4);
    EXPECT_TRUE(shown("Canvas/FailUI"));
}

TEST_F(Manager, ControlSchemeToggle) {
    // A stored 0 and 1 swap with each other, and the log line belongs to the switch to the wheel.
    // Any other number, here 2, is left as stored and the scheme stays on buttons.
    struct Case {
        int stored, after;
        DrivingScheme scheme;
        bool logged;
    } cases[] = {{0, 1, DrivingScheme::SteeringWheel, true},
                 {1, 0, DrivingScheme::Buttons, false},
                 {2, 2, DrivingScheme::Buttons, false}}; // a value this game never writes
    open(2);
    tick(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        DrivingControls::setScheme(DrivingScheme::Buttons);
        Settings::set(progress::control, c.stored);
        Log::clear();
        manager().ChangeControl();
        EXPECT_EQ(Settings::get(progress::control), c.after);
        EXPECT_EQ(DrivingControls::scheme, c.scheme);
        EXPECT_EQ(!Log::lines().empty() && Log::lines().back() == "Switch Control", c.logged);
    }
}

TEST_F(Manager, EngineStart) {
    // Any level but 3: the truck starts, is released and the driving view takes over.
    open(4);
    boardAndStart();
    EXPECT_TRUE(controller("Truck").engineRunning);
    EXPECT_TRUE(controller("Truck").enabled());
    EXPECT_FALSE(body("Truck").isKinematic);
    EXPECT_FALSE(shown("Canvas/StartButton"));
    EXPECT_FALSE(shown("CameraRig"));
    EXPECT_TRUE(comp<Camera>("DriveCam").enabled());
    EXPECT_TRUE(shown("MainDriveCanvas/ControlsButtons"));

    // Level 3: the first press starts the first car, later presses the second.
    open(3);
    boardAndStart("Car1");
    EXPECT_TRUE(controller("Car1").engineRunning);
    EXPECT_FALSE(body("Car1").isKinematic);
    EXPECT_FALSE(manager().Load_CarNuumber1);
    EXPECT_FALSE(controller("Car2").engineRunning);
    // In a played level the second car appears once the first is loaded; here it is activated by
    // hand to reach the second press directly.
    obj("Car2").setActive(true);
    tick();
    manager().Engine_StartButton();
    EXPECT_TRUE(controller("Car2").engineRunning);
    EXPECT_EQ(obj("Driver").parent(), &obj("Car2"));
    EXPECT_EQ(obj("MapCube").parent(), &obj("Targets/Target2/SecondCarTarget"));
    DrivingCamera& cam = comp<DrivingCamera>("DriveCam");
    // Starting the second car sets a fixed camera framing, so auto focus must be off for these
    // three values to hold.
    EXPECT_FALSE(cam.autoFocus);
    EXPECT_FLOAT_EQ(cam.distance, 4.8f);
    EXPECT_FLOAT_EQ(cam.height, 1.67f);
    EXPECT_FLOAT_EQ(cam.pitch, 15.5f);
}

TEST_F(Manager, BrakeSoundAndDrag) {
    open(5);
    boardAndStart();
    // A full click ends in the released state, which has the higher drag; the direct Race_Press
    // afterwards has no release, so the low drag stays.
    click("MainDriveCanvas/ControlsButtons/Buttons/Accelerator"); // press and release
    EXPECT_FLOAT_EQ(body("Truck").drag, 0.2f);
    manager().Race_Press();
    EXPECT_FLOAT_EQ(body("Truck").drag, 0.01f);
    EXPECT_TRUE(shown("Audio/Brake"));
    // Two presses in the same frame overlap. The sound is still on after 0.5 s and off by 1.1 s,
    // so the second press must not leave it on.
    manager().Brake_Sound();
    manager().Brake_Sound();
    runFor(0.5);
    EXPECT_TRUE(shown("Audio/Brake"));
    runFor(0.6);
    EXPECT_FALSE(shown("Audio/Brake")) << "each press ends with the sound off";
}

} // namespace
} // namespace lh::test
