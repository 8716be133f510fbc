/*
 * Answers input queries from the fields that the scene's TovInputSystem filled in its last update.
 * A button query turns the enumeration value into a table row, picks the held, down or up member
 * from it and reads that member on the current instance. The instance is cached between calls and
 * searched for again once it is null or destroyed.
 */
#include "input_hud/TovInput.h"

#include "input_hud/TovInputSystem.h"
#include "platform/core/Engine.h"

namespace lh::TOV_INPUT_SYSTEM {

namespace {

using S = TovInputSystem;

// One button's three flags as member pointers, so the table needs no instance and one reader
// serves all three queries.
struct Flags {
    bool S::*held;
    bool S::*down;
    bool S::*up;
};
// By the Buttons value.
constexpr Flags kFlags[] = {
    {&S::PressedShooting, &S::PressedShootingDown, &S::PressedShootingUp},
    {&S::PressedAiming, &S::PressedAimingDown, &S::PressedAimingUp},
    {&S::PressedJump, &S::PressedJumpDown, &S::PressedJumpUp},
    {&S::PressedRun, &S::PressedRunDown, &S::PressedRunUp},
    {&S::PressedRoll, &S::PressedRollDown, &S::PressedRollUp},
    {&S::PressedCrouch, &S::PressedCrouchDown, &S::PressedCrouchUp},
    {&S::PressedReload, &S::PressedReloadDown, &S::PressedReloadUp},
    {&S::PressedPickupWeapon, &S::PressedPickupWeaponDown, &S::PressedPickupWeaponUp},
    {&S::PressedEnterVehicle, &S::PressedEnterVehicleDown, &S::PressedEnterVehicleUp},
    {&S::PressedPreviousWeapon, &S::PressedPreviousWeaponDown, &S::PressedPreviousWeaponUp},
    {&S::PressedNextWeapon, &S::PressedNextWeaponDown, &S::PressedNextWeaponUp},
};

// Picks the row by button and the column by which: GetButtonDown(JumpButton) has value 2, so it
// reads PressedJumpDown. The rows must therefore keep the order of Buttons.
bool read(TovInput::Buttons b, bool S::*Flags::*which) {
    auto i = static_cast<size_t>(b);
    // A negative value becomes a huge index in the cast, so this one test covers both ends.
    if (i >= std::size(kFlags)) return false;
    const S* s = TovInput::GetTovInputInstance();
    return s && s->*(kFlags[i].*which);
}

} // namespace

TovInputSystem* TovInput::GetTovInputInstance() {
    if (S* s = InputButtons.get(); s && !s->destroyed()) return s;
    // Without an engine there is no scene to search, so the query reads as no input.
    if (!Engine::exists()) return nullptr;
    InputButtons = engine().findObjectOfType<S>();
    return InputButtons.get();
}

float TovInput::GetAxis(Axis a) {
    const S* s = GetTovInputInstance();
    if (!s) return 0;
    switch (a) {
    case Axis::MoveHorizontal:
        return s->MoveHorizontal;
    case Axis::MoveVertical:
        return s->MoveVertical;
    case Axis::RotateHorizontal:
        return s->RotateHorizontal;
    case Axis::RotateVertical:
        return s->RotateVertical;
    }
    // Reached only by a value that names no axis.
    return 0;
}

bool TovInput::GetButton(Buttons b) {
    return read(b, &Flags::held);
}
bool TovInput::GetButtonDown(Buttons b) {
    return read(b, &Flags::down);
}
bool TovInput::GetButtonUp(Buttons b) {
    return read(b, &Flags::up);
}

} // namespace lh::TOV_INPUT_SYSTEM
