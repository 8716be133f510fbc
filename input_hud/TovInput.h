#pragma once

#include "platform/core/Ref.h"

namespace lh {

class TovInputSystem;

namespace TOV_INPUT_SYSTEM {

// What the character, its weapons, the camera and the kit vehicles read as input: the sample the
// scene's input system took this frame. Callable from any hook; it does no device work itself.
class TovInput {
  public:
    enum class Axis { MoveHorizontal, MoveVertical, RotateHorizontal, RotateVertical };
    enum class Buttons {
        ShotButton,
        AmingButton,
        JumpButton,
        RunButton,
        RollButton,
        CrouchButton,
        ReloadButton,
        PickupButton,
        EnterVehicleButton,
        PreviousWeaponButton,
        NextWeaponButton
    };

    // The input system in use; lives for the process, so after a scene load it names a destroyed
    // component until the first call finds the new scene's one.
    static inline Ref<TovInputSystem> InputButtons;

    // 0 for a value outside the enumeration or without an input system.
    static float GetAxis(Axis axis);
    // Held, went down in the sampled frame, went up in it; false outside the enumeration.
    static bool GetButton(Buttons button);
    static bool GetButtonDown(Buttons button);
    static bool GetButtonUp(Buttons button);
    // The live input system of the loaded scene (the first active one), or null.
    static TovInputSystem* GetTovInputInstance();
};

} // namespace TOV_INPUT_SYSTEM

using TOV_INPUT_SYSTEM::TovInput;

} // namespace lh
