#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace lh {

class GameManagerAndUI;
class JoystickVirtual;
class Touchfield;
class ButtonVirtual;

// Samples the engine's named inputs and the on-screen controls once per frame into plain fields
// the facade returns. It runs before the components that read it (execution order); pointer
// events reach the on-screen controls in the event stage before any frame update.
class TovInputSystem : public Component {
  public:
    static constexpr int kExecutionOrder = -40;

    Ref<GameManagerAndUI> Game;
    float MoveHorizontal = 0, MoveVertical = 0, RotateHorizontal = 0, RotateVertical = 0;
    Ref<JoystickVirtual> MovementJoystick;
    Ref<lh::Touchfield> Touchfield;
    Ref<lh::Touchfield> ShotButtonTouchfield;

    Ref<ButtonVirtual> ShotButton, AimingButton, ReloadButton, RunButton, RunButtonRight,
        JumpButton, CrouchButton, RollButton, PickWeaponButton, EnterVehicleButton,
        NextWeaponButton, PreviousWeaponButton, RightButton, LeftButton, ForwardButton, BackButton,
        BrakeButton;

    bool PressedShooting = false, PressedAiming = false, PressedReload = false, PressedRun = false,
         PressedJump = false, PressedCrouch = false, PressedRoll = false,
         PressedPickupWeapon = false, PressedEnterVehicle = false, PressedNextWeapon = false,
         PressedPreviousWeapon = false;
    bool PressedShootingDown = false, PressedAimingDown = false, PressedReloadDown = false,
         PressedRunDown = false, PressedJumpDown = false, PressedCrouchDown = false,
         PressedRollDown = false, PressedPickupWeaponDown = false, PressedEnterVehicleDown = false,
         PressedNextWeaponDown = false, PressedPreviousWeaponDown = false;
    bool PressedShootingUp = false, PressedAimingUp = false, PressedReloadUp = false,
         PressedRunUp = false, PressedJumpUp = false, PressedCrouchUp = false,
         PressedRollUp = false, PressedPickupWeaponUp = false, PressedEnterVehicleUp = false,
         PressedNextWeaponUp = false, PressedPreviousWeaponUp = false;

    void awake() override;
    void update() override;

    static void reflect(TypeBuilder<TovInputSystem>& b);

  private:
    // On a touch device: the pickup, reload, aim, shot and enter buttons follow the character.
    void showContextButtons();
};

} // namespace lh
