/*
 * Feeds raw input into a loaded HUD scene and checks what callers get back from the TovInput
 * facade. Keys, named values, pad buttons, pointer events and touches go in through the engine;
 * tick() lets the input system take one sample, and GetAxis and the GetButton calls read that
 * sample until the next frame. The order is therefore input, tick, read. loadHud() builds a new
 * engine, so input set earlier is lost and references to scene objects must be fetched again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/input_hud/HudScene.h"

namespace lh::test {
namespace {

using Axis = TovInput::Axis;
using Buttons = TovInput::Buttons;

// The two move axes from the keyboard, the stick and the direction buttons together.
TEST_F(HudScene, MoveAxesAddKeyboardAndStickThenButtonsOverride) {
    // With the stick centred the keyboard value stands in for it and is then added once more: 0.3
    // + 0.3 = 0.6. With the stick at 0.5 the sum is 0.5 + 0.3 = 0.8, and 0.7 + 0.7 = 1.4 is cut to
    // 1. A held direction button replaces the sum, so the right button gives 1 against a key at
    // -0.5.
    struct Case {
        const char* what;
        float keyH, keyV;
        Vec3 stick;
        std::vector<const char*> held;
        float h, v;
    } cases[] = {
        {"nothing", 0, 0, {}, {}, 0, 0},
        {"a centred stick counts the keyboard twice", 0.3f, 0, {}, {}, 0.6f, 0},
        {"twice 0.7 is clamped", 0.7f, -0.7f, {}, {}, 1, -1},
        {"stick 0.5 and keyboard 0.3", 0.3f, 0, {0.5f, 0, 0}, {}, 0.8f, 0},
        {"the stick alone", 0, 0, {-0.4f, 0, 0.2f}, {}, -0.4f, 0.2f},
        {"forward beats the keyboard", 0, -1, {}, {"ForwardButton"}, 0, 1},
        {"back beats forward", 0, 0, {}, {"ForwardButton", "BackButton"}, 0, -1},
        {"left beats right", 0, 0, {}, {"RightButton", "LeftButton"}, -1, 0},
        {"right alone", -0.5f, 0, {}, {"RightButton"}, 1, 0},
    };
    loadHud(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input().setValue("Horizontal", c.keyH);
        input().setValue("Vertical", c.keyV);
        // Written straight into the stick, without pointer events: x feeds the horizontal axis and
        // z the vertical one.
        comp<JoystickVirtual>(pathOf("Joystick"))._inputVector = c.stick;
        for (const char* b : c.held)
            button(b).IsPressed = true;
        tick();
        EXPECT_FLOAT_EQ(TovInput::GetAxis(Axis::MoveHorizontal), c.h);
        EXPECT_FLOAT_EQ(TovInput::GetAxis(Axis::MoveVertical), c.v);
        // The rows share one scene, so a button left pressed would override the axes of the next
        // row.
        for (const char* b : c.held)
            button(b).IsPressed = false;
    }
}

// What one frame's sample reports for a button after the given input, per device.
TEST_F(HudScene, ButtonSourcesPerDevice) {
    // The actions are stored as functions and run after loadHud(), since each row gets a new
    // engine; an object looked up while the table is built could not belong to the row's scene.
    struct Case {
        const char* what;
        bool mobile;
        std::function<void()> act;
        Buttons button;
        bool held, down, up;
    } cases[] = {
        {"Fire1 shoots on a desktop", false, [this] { input().setValue("Fire1", 1); },
         Buttons::ShotButton, true, true, false},
        {"the on-screen shot does nothing on a desktop", false,
         [this] { engine->queuePointerDown(obj(pathOf("ShotButton"))); }, Buttons::ShotButton,
         false, false, false},
        {"the on-screen aim does nothing on a desktop", false,
         [this] { engine->queuePointerDown(obj(pathOf("AimingButton"))); }, Buttons::AmingButton,
         false, false, false},
        {"other on-screen buttons work on a desktop", false,
         [this] { engine->queuePointerDown(obj(pathOf("RollButton"))); }, Buttons::RollButton, true,
         true, false},
        {"Fire1 does not shoot on a touch device", true, [this] { input().setValue("Fire1", 1); },
         Buttons::ShotButton, false, false, false},
        {"the on-screen shot shoots on a touch device", true,
         [this] { engine->queuePointerDown(obj(pathOf("ShotButton"))); }, Buttons::ShotButton, true,
         true, false},
        {"Fire2 does not aim on a touch device", true, [this] { input().setValue("Fire2", 1); },
         Buttons::AmingButton, false, false, false},
        {"the keyboard jump works on a touch device", true, [this] { input().setValue("Jump", 1); },
         Buttons::JumpButton, true, true, false},
        {"the right-hand run button runs", false,
         [this] { engine->queuePointerDown(obj(pathOf("RightRunButton"))); }, Buttons::RunButton,
         true, true, false},
        {"the brake button is a held jump without a press", true,
         [this] { button("BrakeButton").IsPressed = true; }, Buttons::JumpButton, true, false,
         false},
        {"down and up before one sample give only the up", false,
         [this] {
             // Both events arrive before the same sample. The button is up again by then, so held
             // and down are false and the release is what remains to be reported.
             engine->queuePointerDown(obj(pathOf("JumpButton")));
             engine->queuePointerUp(obj(pathOf("JumpButton")));
         },
         Buttons::JumpButton, false, false, true},
        {"Interact presses pickup", false, [this] { input().setValue("Interact", 1); },
         Buttons::PickupButton, true, true, false},
        {"the same Interact press enters a vehicle", false,
         [this] { input().setValue("Interact", 1); }, Buttons::EnterVehicleButton, true, true,
         false},
        {"Next and Previous", false, [this] { input().setValue("Previous", 1); },
         Buttons::PreviousWeaponButton, true, true, false},
        {"a value outside the enumeration", false, [this] { input().setValue("Fire1", 1); },
         Buttons(11), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadHud(c.mobile);
        player().IsArmed = true; // keeps a touch device's shot and aim buttons shown
        // A frame without the action comes first, so the next sample sees a change from released
        // to pressed and can report it as a press.
        tick();
        c.act();
        tick();
        // All three queries read the same sample. In the row for value 11 Fire1 is on as well, so
        // a fallback to the shot button would be noticed.
        EXPECT_EQ(TovInput::GetButton(c.button), c.held);
        EXPECT_EQ(TovInput::GetButtonDown(c.button), c.down);
        EXPECT_EQ(TovInput::GetButtonUp(c.button), c.up);
    }
}

// The crouch button reports only presses unless a crouch axis says more: its far negative end
// holds (against a held button), its far positive end releases.
TEST_F(HudScene, TheCrouchAxisDecidesHeldAndReleased) {
    // A key or on-screen press gives down without held. At -1 the axis holds, but not while the
    // key is down, so that row has held false and down true. At +1 the axis reports up beside the
    // key's own down, leaving both true in one frame.
    struct Case {
        const char* what;
        bool key, onScreen;
        const char* dpad; // the pad's crouch axis: "dpdown" is -1, "dpup" +1
        bool held, down, up;
    } cases[] = {
        {"the key's press", true, false, nullptr, false, true, false},
        {"the on-screen button's press", false, true, nullptr, false, true, false},
        {"the axis held down", false, false, "dpdown", true, false, false},
        {"the axis down against the key", true, false, "dpdown", false, true, false},
        {"the axis up", false, false, "dpup", false, false, true},
        {"the axis up with the key", true, false, "dpup", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadHud(false);
        tick();
        if (c.key) input().setKey("C", true);
        if (c.onScreen) engine->queuePointerDown(obj(pathOf("CrouchButton")));
        if (c.dpad) input().setPadButton(c.dpad, true);
        tick();
        EXPECT_EQ(TovInput::GetButton(Buttons::CrouchButton), c.held);
        EXPECT_EQ(TovInput::GetButtonDown(Buttons::CrouchButton), c.down);
        EXPECT_EQ(TovInput::GetButtonUp(Buttons::CrouchButton), c.up);
        tick();
        // The inputs are still on, so the held state must come out the same again.
        EXPECT_EQ(TovInput::GetButton(Buttons::CrouchButton), c.held) << "the next frame";
    }
}

// A press is down for one sample and held until released, however often it is read.
TEST_F(HudScene, HeldAimOnATouchDeviceLastsUntilReleased) {
    loadHud(true);
    player().IsArmed = true;
    tick();
    engine->queuePointerDown(obj(pathOf("AimingButton")));
    tick();
    EXPECT_TRUE(TovInput::GetButtonDown(Buttons::AmingButton));
    EXPECT_TRUE(TovInput::GetButtonDown(Buttons::AmingButton)) << "a second read sees the same";
    // Ten frames with no new event: the hold lasts on the one pointer-down, while the down report
    // ended after its first sample.
    tick(10);
    EXPECT_TRUE(TovInput::GetButton(Buttons::AmingButton));
    EXPECT_FALSE(TovInput::GetButtonDown(Buttons::AmingButton));
    engine->queuePointerUp(obj(pathOf("AimingButton")));
    tick();
    EXPECT_FALSE(TovInput::GetButton(Buttons::AmingButton));
    EXPECT_TRUE(TovInput::GetButtonUp(Buttons::AmingButton));
    tick();
    EXPECT_FALSE(TovInput::GetButtonUp(Buttons::AmingButton));
}

TEST_F(HudScene, RotateAxesFollowTheMouseOrTheTouchAreas) {
    loadHud(false);
    input().setValue("Mouse X", 2.5f);
    input().setValue("Mouse Y", -1);
    tick();
    EXPECT_FLOAT_EQ(TovInput::GetAxis(Axis::RotateHorizontal), 2.5f);
    EXPECT_FLOAT_EQ(TovInput::GetAxis(Axis::RotateVertical), -1);
    EXPECT_EQ(TovInput::GetAxis(Axis(4)), 0.0f);

    loadHud(true);
    player().IsArmed = true;
    // The mouse axis is set again on the new engine to show that a touch device ignores it. The
    // pointer also moves by 40 and -100 pixels, which must not turn the camera while no area is
    // pressed.
    input().setValue("Mouse X", 2.5f);
    input().setMousePosition({1000, 300, 0});
    tick();
    input().setMousePosition({1040, 200, 0});
    tick();
    EXPECT_EQ(TovInput::GetAxis(Axis::RotateHorizontal), 0.0f) << "neither area is pressed";
    EXPECT_EQ(TovInput::GetAxis(Axis::RotateVertical), 0.0f);

    // The shot button's own area turns the camera while it is held; up on screen is positive.
    Vec3 shot = WidgetServer::current().screenRect(obj(pathOf("ShotButton")))->centre();
    input().setMousePosition(shot);
    engine->pointerAt(shot, PointerKind::Down);
    tick();
    // A fifth of the finger's travel becomes the axis: 20 / 5 = 4 sideways, and -10 is 10 pixels
    // up on the screen, so 2 after the flip.
    input().setMousePosition(shot + Vec3{20, -10, 0});
    tick();
    EXPECT_FLOAT_EQ(TovInput::GetAxis(Axis::RotateHorizontal), 4);
    EXPECT_FLOAT_EQ(TovInput::GetAxis(Axis::RotateVertical), 2);
    EXPECT_TRUE(TovInput::GetButton(Buttons::ShotButton)) << "and it still shoots";
    // The axis is the movement since the last frame, not the distance from where the finger went
    // down, so holding still gives 0.
    tick();
    EXPECT_EQ(TovInput::GetAxis(Axis::RotateHorizontal), 0.0f) << "a finger at rest";
}

// The camera area takes the finger that pressed it, by its place in the touch list.
TEST_F(HudScene, TheTouchAreaFollowsItsFinger) {
    loadHud(true);
    tick(); // the area is shown on a touch device
    Vec3 at{900, 400, 0};
    input().setTouch(0, at);
    engine->pointerAt(at, PointerKind::Down, 0);
    tick();
    input().setTouch(0, at + Vec3{-30, 15, 0});
    // The mouse goes elsewhere to tell the sources apart: following the touch gives -30 / 5 = -6,
    // while following the mouse would give (10 - 900) / 5 = -178.
    input().setMousePosition({10, 10, 0});
    tick();
    EXPECT_FLOAT_EQ(TovInput::GetAxis(Axis::RotateHorizontal), -6);
    EXPECT_FLOAT_EQ(TovInput::GetAxis(Axis::RotateVertical), -3);
    input().endTouch(0);
    engine->pointerAt(at + Vec3{-30, 15, 0}, PointerKind::Up, 0);
    tick();
    EXPECT_EQ(TovInput::GetAxis(Axis::RotateHorizontal), 0.0f);
}

// The stick reaches 1 at 120 pixels from the centre, so 60 gives 0.5 and 300 is cut to 1. The
// corner at -200 and 200 would be about -1.67 on both axes; it is scaled to length 1, hence
// -0.7071 twice. Up on the screen is a smaller y and becomes positive z.
TEST_F(HudScene, TheStickMapsThePointerThroughItsBackground) {
    struct Case {
        const char* what;
        Vec3 offset; // screen pixels from the background's centre
        Vec3 vector;
    } cases[] = {
        {"centre", {0, 0, 0}, {0, 0, 0}},
        {"a quarter right", {60, 0, 0}, {0.5f, 0, 0}},
        {"a quarter up", {0, -60, 0}, {0, 0, 0.5f}},
        {"past the right edge", {300, 0, 0}, {1, 0, 0}},
        {"past the lower-left corner", {-200, 200, 0}, {-0.70710677f, 0, -0.70710677f}},
    };
    loadHud(true);
    auto& stick = comp<JoystickVirtual>(pathOf("Joystick"));
    auto& knob = comp<WidgetRect>(pathOf("Joystick") + "/Knob");
    Vec3 size = comp<WidgetRect>(pathOf("Joystick")).size;
    Vec3 centre = WidgetServer::current().screenRect(obj(pathOf("Joystick")))->centre();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The press lands one pixel off centre, so the "centre" row must get its zero from the
        // drag that follows.
        engine->pointerAt(centre + Vec3{1, 1, 0}, PointerKind::Down);
        engine->pointerAt(centre + c.offset, PointerKind::Drag);
        tick();
        EXPECT_TRUE(stick.IsPressed);
        EXPECT_NEAR(stick.InputVector().x, c.vector.x, 1e-5);
        EXPECT_EQ(stick.InputVector().y, 0.0f);
        EXPECT_NEAR(stick.InputVector().z, c.vector.z, 1e-5);
        EXPECT_LE(stick.InputVector().magnitude(), 1.00001f);
        // The knob travels at most the set fraction of the background (y down on the canvas).
        EXPECT_NEAR(knob.position.x, c.vector.x * size.x * stick.JoystickMaxDistance, 1e-3);
        EXPECT_NEAR(knob.position.y, -c.vector.z * size.y * stick.JoystickMaxDistance, 1e-3);
        engine->pointerAt(centre + c.offset, PointerKind::Up);
        tick();
        EXPECT_FALSE(stick.IsPressed);
        EXPECT_EQ(stick.InputVector(), Vec3{});
        EXPECT_EQ(knob.position, Vec3{});
    }
    // Through the facade, added to the keyboard.
    engine->pointerAt(centre, PointerKind::Down);
    // The drag gives 0.5 and the keyboard adds 0.3; with the stick off centre the keyboard counts
    // once.
    engine->pointerAt(centre + Vec3{60, 0, 0}, PointerKind::Drag);
    input().setValue("Horizontal", 0.3f);
    tick();
    EXPECT_FLOAT_EQ(TovInput::GetAxis(Axis::MoveHorizontal), 0.8f);
}

// On a touch device the context buttons follow the character; a desktop leaves them as laid out.
TEST_F(HudScene, ContextButtonsFollowTheCharacterOnATouchDevice) {
    struct Case {
        const char* what;
        bool mobile;
        std::function<void(ThirdPersonController&)> set;
        std::vector<const char*> shown, hidden;
    } cases[] = {
        {"nothing to do",
         true,
         [](ThirdPersonController&) {},
         {"JumpButton"},
         {"WeaponButton", "ReloadButton", "AimingButton", "ShotButton", "VehicleButton"}},
        {"armed",
         true,
         [](ThirdPersonController& c) { c.IsArmed = true; },
         {"ReloadButton", "AimingButton", "ShotButton"},
         {"WeaponButton", "VehicleButton"}},
        {"punching keeps the shot button",
         true,
         [](ThirdPersonController& c) { c.EnabledPunchAttacks = true; },
         {"ShotButton"},
         {"AimingButton"}},
        {"a weapon to pick up",
         true,
         [](ThirdPersonController& c) { c.ToPickupWeapon = true; },
         {"WeaponButton"},
         {}},
        {"a vehicle to enter",
         true,
         [](ThirdPersonController& c) { c.ToEnterVehicle = true; },
         {"VehicleButton"},
         {}},
        {"driving leaves the enter button alone",
         true,
         [](ThirdPersonController& c) { c.IsDriving = true; },
         {"VehicleButton"},
         {}},
        {"a desktop",
         false,
         [](ThirdPersonController&) {},
         {"WeaponButton", "ReloadButton", "AimingButton", "ShotButton", "VehicleButton"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadHud(c.mobile);
        c.set(player());
        tick(2);
        // The button's own flag is read, so the state of the panel around it plays no part. In the
        // driving row VehicleButton is expected on because its flag is left as laid out.
        for (const char* n : c.shown)
            EXPECT_TRUE(obj(pathOf(n)).activeSelf()) << n;
        for (const char* n : c.hidden)
            EXPECT_FALSE(obj(pathOf(n)).activeSelf()) << n;
    }
}

// The panels settle 0.1 s into the scene: a desktop hides every on-screen control, a touch
// device shows the walking or the driving panel.
TEST_F(HudScene, PanelsFollowTheDeviceAndDriving) {
    loadHud(false);
    tick();
    EXPECT_TRUE(shown("Hud/MobileUI")) << "left as laid out at first";
    EXPECT_FALSE(obj("Hud/MobileUI/Touch").activeSelf()) << "the camera area is a touch thing";
    // 0.2 s carries the scene past the 0.1 s wait, after which a desktop's whole on-screen root
    // goes.
    runFor(0.2);
    EXPECT_FALSE(shown("Hud/MobileUI"));

    loadHud(true);
    runFor(0.2);
    EXPECT_TRUE(shown("Hud/MobileUI/Walking"));
    EXPECT_TRUE(shown("Hud/MobileUI/Touch"));
    EXPECT_FALSE(shown("Hud/MobileUI/Driving"));
    player().IsDriving = true;
    // Past the wait, a change to driving swaps the panels within one frame.
    tick();
    EXPECT_FALSE(shown("Hud/MobileUI/Walking"));
    EXPECT_TRUE(shown("Hud/MobileUI/Driving"));
}

// The facade keeps the input system across calls and finds the new scene's one after a load,
// and one of another engine after that.
TEST_F(HudScene, TheFacadeFindsTheInputSystemAgainAfterALoad) {
    loadHud(false);
    TovInputSystem* first = &system();
    EXPECT_EQ(TovInput::GetTovInputInstance(), first);
    input().setValue("Jump", 1);
    tick();
    EXPECT_TRUE(TovInput::GetButton(Buttons::JumpButton));

    engine->loadScene(engine->activeSceneName());
    tick(); // the load happens at the end of this frame
    // The fixture's path cache still points into the unloaded scene. It has to be emptied after
    // the frame that loads and before system() looks the object up again.
    byPath.clear();
    TovInputSystem* second = TovInput::GetTovInputInstance();
    ASSERT_NE(second, nullptr);
    // The new system is compared with the scene's own, not with first: that object is gone and its
    // address may be used again.
    EXPECT_EQ(second, &system());
    EXPECT_FALSE(second->destroyed());

    loadHud(true); // a new engine: the cached one is gone with the old
    EXPECT_EQ(TovInput::GetTovInputInstance(), &system());
    engine.reset();
    // With no engine at all the facade finds nothing and answers with neutral values: null, false
    // and 0.
    EXPECT_EQ(TovInput::GetTovInputInstance(), nullptr);
    EXPECT_FALSE(TovInput::GetButton(Buttons::JumpButton));
    EXPECT_EQ(TovInput::GetAxis(Axis::MoveVertical), 0.0f);
}

} // namespace
} // namespace lh::test
