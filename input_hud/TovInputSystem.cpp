/*
 * Samples all input once per frame into plain fields: held, down and up flags for the buttons, and
 * the movement and rotation axes. The on-screen widgets are looked up once, when the component
 * awakes; each update then merges them with the engine's buttons and axes by walking a table of
 * sources. Order matters within an update, because the direction buttons, the brake and the crouch
 * axis overwrite values stored earlier in the same frame. On touch devices it finally shows or
 * hides the buttons that depend on the character's state.
 */
#include "input_hud/TovInputSystem.h"

#include <algorithm>
#include <array>
#include <vector>

#include "character/ThirdPersonController.h"
#include "input_hud/ButtonVirtual.h"
#include "input_hud/FindActiveObject.h"
#include "input_hud/GameManagerAndUI.h"
#include "input_hud/JoystickVirtual.h"
#include "input_hud/Touchfield.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

namespace lh {

namespace {

using S = TovInputSystem;
using ButtonRef = Ref<ButtonVirtual> S::*;

// The named on-screen buttons, in the order they are looked up.
struct NamedButton {
    // The scene object's name, which can differ from the field: "WeaponButton" fills
    // PickWeaponButton.
    const char* name;
    ButtonRef field;
};
// The size must follow the rows: one row too many fails to compile, while one too few leaves a
// null name for awake to look up.
constexpr std::array<NamedButton, 17> kNamedButtons{{
    {"ShotButton", &S::ShotButton},
    {"AimingButton", &S::AimingButton},
    {"JumpButton", &S::JumpButton},
    {"RunButton", &S::RunButton},
    {"RightRunButton", &S::RunButtonRight},
    {"RollButton", &S::RollButton},
    {"CrouchButton", &S::CrouchButton},
    {"ReloadButton", &S::ReloadButton},
    {"WeaponButton", &S::PickWeaponButton},
    {"VehicleButton", &S::EnterVehicleButton},
    {"PreviousWeaponButton", &S::PreviousWeaponButton},
    {"NextWeaponButton", &S::NextWeaponButton},
    {"RightButton", &S::RightButton},
    {"LeftButton", &S::LeftButton},
    {"ForwardButton", &S::ForwardButton},
    {"BackButton", &S::BackButton},
    {"BrakeButton", &S::BrakeButton},
}};

// The buttons every device reads from both sources: the engine's virtual button OR the
// on-screen one(s).
struct Source {
    // The engine button's name. Rows may share one, as sourceInput keeps an entry per row.
    const char* engineName;
    ButtonRef screen;
    ButtonRef screen2; // or null
    // The fields of TovInputSystem that receive the merged result, one for each phase.
    bool S::*held;
    bool S::*down;
    bool S::*up;
};
// Shooting and aiming are absent because update reads them from one source only, chosen by
// IsMobile. The two "Interact" rows share an engine button, so one press of it raises both the
// pickup and the vehicle flags, while their on-screen buttons stay separate.
constexpr std::array<Source, 9> kSources{{
    {"Jump", &S::JumpButton, nullptr, &S::PressedJump, &S::PressedJumpDown, &S::PressedJumpUp},
    {"Run", &S::RunButton, &S::RunButtonRight, &S::PressedRun, &S::PressedRunDown,
     &S::PressedRunUp},
    {"Roll", &S::RollButton, nullptr, &S::PressedRoll, &S::PressedRollDown, &S::PressedRollUp},
    {"Crouch", &S::CrouchButton, nullptr, &S::PressedCrouch, &S::PressedCrouchDown,
     &S::PressedCrouchUp},
    {"Reload", &S::ReloadButton, nullptr, &S::PressedReload, &S::PressedReloadDown,
     &S::PressedReloadUp},
    {"Interact", &S::PickWeaponButton, nullptr, &S::PressedPickupWeapon,
     &S::PressedPickupWeaponDown, &S::PressedPickupWeaponUp},
    {"Interact", &S::EnterVehicleButton, nullptr, &S::PressedEnterVehicle,
     &S::PressedEnterVehicleDown, &S::PressedEnterVehicleUp},
    {"Next", &S::NextWeaponButton, nullptr, &S::PressedNextWeapon, &S::PressedNextWeaponDown,
     &S::PressedNextWeaponUp},
    {"Previous", &S::PreviousWeaponButton, nullptr, &S::PressedPreviousWeapon,
     &S::PressedPreviousWeaponDown, &S::PressedPreviousWeaponUp},
}};

// Selects one of a button's three states. The screen reader, the engine reader and flagOf all take
// it, so a single loop in update fills every flag.
enum class Phase { Held, Down, Up };

// A missing on-screen button reads as not pressed: creation already named it in the log.
bool screenState(const ButtonVirtual* b, Phase p) {
    if (!b) return false;
    switch (p) {
    case Phase::Held:
        return b->IsPressed;
    case Phase::Down:
        return b->IsPressedDown;
    case Phase::Up:
        return b->IsPressedUp;
    }
    return false;
}

// The engine buttons of kSources, found by name once.
InputName& sourceInput(size_t i) {
    // Built on the first call, in the order of kSources, so index i means the same row in both.
    // The vector never changes size afterwards, which keeps the returned references valid.
    static std::vector<InputName> names = [] {
        std::vector<InputName> v;
        for (const Source& s : kSources)
            v.emplace_back(s.engineName);
        return v;
    }();
    return names[i];
}

// The engine's counterpart of screenState, taking the same phase so that the two can be combined
// with OR.
bool engineState(InputName& name, Phase p) {
    switch (p) {
    case Phase::Held:
        return Input::getButton(name);
    case Phase::Down:
        return Input::getButtonDown(name);
    case Phase::Up:
        return Input::getButtonUp(name);
    }
    return false;
}

// For the Jump row, Phase::Down yields the pointer to PressedJumpDown, which update then applies
// to this.
bool S::*flagOf(const Source& s, Phase p) {
    return p == Phase::Held ? s.held : p == Phase::Down ? s.down : s.up;
}

// Held state only. A button that was not found counts as released, so it overrides nothing in
// update.
bool pressed(const Ref<ButtonVirtual>& b) {
    const ButtonVirtual* v = b.get();
    return v && v->IsPressed;
}

// A missing touch area counts as no movement, which lets update add the two areas without checks.
Vec3 touchDistance(const Ref<Touchfield>& t) {
    const Touchfield* f = t.get();
    return f ? f->TouchDistance : Vec3{};
}

// Returns nothing, so that awake can log and leave in a single return statement.
void noObject(const char* what) {
    Log::error(std::string("TovInputSystem: no active ") + what + " in the scene");
}

} // namespace

// Looks up the widgets in a fixed order and stops at the first object that is missing: the log
// names that one, and the fields after it stay unset. The readers in update accept such null
// references, so sampling goes on with what was found. Keeping the references also lets
// showContextButtons bring back a button it has hidden without searching for it by name.
void TovInputSystem::awake() {
    Game = engine().findObjectOfType<GameManagerAndUI>();
    if (!Game) return noObject("GameManagerAndUI");
    SceneObject* touch = findActiveObjectNamed("Touch");
    if (!touch) return noObject("object named \"Touch\"");
    // The member Touchfield hides the class of the same name in this scope, hence the lh:: prefix.
    Touchfield = touch->getComponent<lh::Touchfield>();
    SceneObject* shot = findActiveObjectNamed("ShotButton");
    if (!shot) return noObject("object named \"ShotButton\"");
    // The shot button can carry a touch area too, so a finger dragging on it also turns the
    // camera.
    ShotButtonTouchfield = shot->getComponent<lh::Touchfield>();
    MovementJoystick = engine().findObjectOfType<JoystickVirtual>();
    if (!MovementJoystick) return noObject("JoystickVirtual");
    for (const NamedButton& n : kNamedButtons) {
        SceneObject* o = findActiveObjectNamed(n.name);
        // The joined string is a temporary that lives until the call returns, so its c_str may be
        // passed on.
        if (!o) return noObject((std::string("object named \"") + n.name + "\"").c_str());
        this->*n.field = o->getComponent<ButtonVirtual>();
    }
}

// Takes the frame's sample. Without a Game it behaves as on a non-touch device.
void TovInputSystem::update() {
    const GameManagerAndUI* game = Game.get();
    const bool mobile = game && game->IsMobile;

    // Static, so the names are set up on the first update only and shared by later ones.
    static InputName fire1("Fire1"), fire2("Fire2");
    // Down, held and up flags, in that order.
    for (Phase p : {Phase::Down, Phase::Held, Phase::Up}) {
        bool& shooting = p == Phase::Held   ? PressedShooting
                         : p == Phase::Down ? PressedShootingDown
                                            : PressedShootingUp;
        bool& aiming = p == Phase::Held   ? PressedAiming
                       : p == Phase::Down ? PressedAimingDown
                                          : PressedAimingUp;
        // One source or the other, never both: on a touch device Fire1 and Fire2 are ignored,
        // elsewhere the on-screen shot and aiming buttons are.
        if (mobile) {
            shooting = screenState(ShotButton.get(), p);
            aiming = screenState(AimingButton.get(), p);
        } else {
            shooting = engineState(fire1, p);
            aiming = engineState(fire2, p);
        }
        for (size_t i = 0; i < kSources.size(); ++i) {
            const Source& s = kSources[i];
            // Each phase is combined on its own. If one of two held run buttons is let go,
            // PressedRunUp and PressedRun are both true in that frame.
            bool on = engineState(sourceInput(i), p) || screenState((this->*s.screen).get(), p);
            if (s.screen2) on = on || screenState((this->*s.screen2).get(), p);
            // Assigned even when false, which clears the flag left from the previous frame.
            this->*flagOf(s, p) = on;
        }
    }

    // Axes. A centred stick hands back the engine axes, so a keyboard value counts twice.
    const JoystickVirtual* stick = MovementJoystick.get();
    static InputName horizontal("Horizontal"), vertical("Vertical"), mouseX("Mouse X"),
        mouseY("Mouse Y"), crouch("Crouch");
    float h = Input::getAxis(horizontal), v = Input::getAxis(vertical);
    // With the stick centred and the key axis at 0.3 the sum is 0.6; at 0.6 it is 1.2, clamped to
    // 1. A stick at 0.5 with no key gives 0.5. Without a stick, h is added to itself, so keys
    // respond the same as with a centred one.
    MoveHorizontal = std::clamp(h + (stick ? stick->Horizontal() : h), -1.0f, 1.0f);
    MoveVertical = std::clamp(v + (stick ? stick->Vertical() : v), -1.0f, 1.0f);
    // These come after the sum and replace it with full deflection. The later test wins, so
    // forward and back held together give -1, as do right and left.
    if (pressed(ForwardButton)) MoveVertical = 1;
    if (pressed(BackButton)) MoveVertical = -1;
    if (pressed(RightButton)) MoveHorizontal = 1;
    if (pressed(LeftButton)) MoveHorizontal = -1;

    // The brake button is a held jump (the kit vehicle's full throttle).
    if (pressed(BrakeButton)) PressedJump = true;

    if (mobile) {
        // Pixels moved this frame on both areas, added and then divided by 5: a drag of 10 pixels
        // to the right gives a RotateHorizontal of 2.
        Vec3 d = touchDistance(Touchfield) + touchDistance(ShotButtonTouchfield);
        RotateHorizontal = d.x / 5;
        RotateVertical = d.y / 5;
    } else {
        RotateHorizontal = Input::getAxis(mouseX);
        RotateVertical = Input::getAxis(mouseY);
    }

    // A crouch axis toggles the held flag at its far negative end and reports the release at its
    // positive end; without one the button only ever reports down presses.
    PressedCrouch = Input::getAxis(crouch) < -0.9f ? !PressedCrouch : false;
    PressedCrouchUp = Input::getAxis(crouch) > 0.9f && !PressedCrouch;

    // Runs after the sampling, so hiding a button here cannot change the flags already stored for
    // this frame.
    if (mobile) showContextButtons();
}

// Every field listed is written by awake or update, and each is marked as state. The execution
// order has to place this component after Touchfield, whose own order is -45, because update reads
// the distance Touchfield computes in the same frame.
void TovInputSystem::reflect(TypeBuilder<TovInputSystem>& b) {
    b.field<&S::Game>()
        .state()
        .field<&S::MoveHorizontal>()
        .state()
        .field<&S::MoveVertical>()
        .state()
        .field<&S::RotateHorizontal>()
        .state()
        .field<&S::RotateVertical>()
        .state()
        .field<&S::MovementJoystick>()
        .state()
        .field<&S::Touchfield>()
        .state()
        .field<&S::ShotButtonTouchfield>()
        .state()
        .field<&S::ShotButton>()
        .state()
        .field<&S::AimingButton>()
        .state()
        .field<&S::ReloadButton>()
        .state()
        .field<&S::RunButton>()
        .state()
        .field<&S::RunButtonRight>()
        .state()
        .field<&S::JumpButton>()
        .state()
        .field<&S::CrouchButton>()
        .state()
        .field<&S::RollButton>()
        .state()
        .field<&S::PickWeaponButton>()
        .state()
        .field<&S::EnterVehicleButton>()
        .state()
        .field<&S::NextWeaponButton>()
        .state()
        .field<&S::PreviousWeaponButton>()
        .state()
        .field<&S::RightButton>()
        .state()
        .field<&S::LeftButton>()
        .state()
        .field<&S::ForwardButton>()
        .state()
        .field<&S::BackButton>()
        .state()
        .field<&S::BrakeButton>()
        .state()
        .field<&S::PressedShooting>()
        .state()
        .field<&S::PressedAiming>()
        .state()
        .field<&S::PressedReload>()
        .state()
        .field<&S::PressedRun>()
        .state()
        .field<&S::PressedJump>()
        .state()
        .field<&S::PressedCrouch>()
        .state()
        .field<&S::PressedRoll>()
        .state()
        .field<&S::PressedPickupWeapon>()
        .state()
        .field<&S::PressedEnterVehicle>()
        .state()
        .field<&S::PressedNextWeapon>()
        .state()
        .field<&S::PressedPreviousWeapon>()
        .state()
        .field<&S::PressedShootingDown>()
        .state()
        .field<&S::PressedAimingDown>()
        .state()
        .field<&S::PressedReloadDown>()
        .state()
        .field<&S::PressedRunDown>()
        .state()
        .field<&S::PressedJumpDown>()
        .state()
        .field<&S::PressedCrouchDown>()
        .state()
        .field<&S::PressedRollDown>()
        .state()
        .field<&S::PressedPickupWeaponDown>()
        .state()
        .field<&S::PressedEnterVehicleDown>()
        .state()
        .field<&S::PressedNextWeaponDown>()
        .state()
        .field<&S::PressedPreviousWeaponDown>()
        .state()
        .field<&S::PressedShootingUp>()
        .state()
        .field<&S::PressedAimingUp>()
        .state()
        .field<&S::PressedReloadUp>()
        .state()
        .field<&S::PressedRunUp>()
        .state()
        .field<&S::PressedJumpUp>()
        .state()
        .field<&S::PressedCrouchUp>()
        .state()
        .field<&S::PressedRollUp>()
        .state()
        .field<&S::PressedPickupWeaponUp>()
        .state()
        .field<&S::PressedEnterVehicleUp>()
        .state()
        .field<&S::PressedNextWeaponUp>()
        .state()
        .field<&S::PressedPreviousWeaponUp>()
        .state()
        .executionOrder(kExecutionOrder);
}

// Matches the visible buttons to what the character can do now. With no character known, the
// buttons keep their present visibility.
void TovInputSystem::showContextButtons() {
    const GameManagerAndUI* game = Game.get();
    const ThirdPersonController* c = game ? game->PlayerCharacter.get() : nullptr;
    if (!c) return;
    // Skips a button that awake did not find.
    auto show = [](const Ref<ButtonVirtual>& b, bool on) {
        if (ButtonVirtual* v = b.get()) v->object().setActive(on);
    };
    show(PickWeaponButton, c->ToPickupWeapon);
    // Reloading and aiming both need a weapon in hand, so the two buttons appear and vanish
    // together.
    show(ReloadButton, c->IsArmed);
    show(AimingButton, c->IsArmed);
    // With punches the shot button keeps its layout state.
    if (!c->EnabledPunchAttacks) show(ShotButton, c->IsArmed);
    // While driving the enter button belongs to the vehicle.
    if (!c->IsDriving) show(EnterVehicleButton, c->ToEnterVehicle);
}

} // namespace lh
