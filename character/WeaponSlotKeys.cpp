/*
 * Polls the slot inputs each frame and passes the index of a pressed one to the controller on the
 * same object.
 */
#include "character/WeaponSlotKeys.h"

#include "character/ThirdPersonController.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"

namespace lh {

void WeaponSlotKeys::reflect(TypeBuilder<WeaponSlotKeys>& b) {
    b.needs<ThirdPersonController>().field<&WeaponSlotKeys::SlotInputs>();
}

void WeaponSlotKeys::update() {
    ThirdPersonController& pl = object().require<ThirdPersonController>();
    if (pl.IsDriving || pl.IsDead) return;
    // Several presses in one frame each call SelectWeapon, in ascending slot order.
    for (size_t i = 0; i < SlotInputs.size(); ++i)
        if (Input::getButtonDown(SlotInputs[i])) pl.SelectWeapon(int(i));
}

} // namespace lh
