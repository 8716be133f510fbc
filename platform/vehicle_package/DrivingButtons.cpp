/*
 * Passes a button's pressed state to the nearest DrivingControls found through its object: press
 * and release both go through apply(), which records the state and sets the one flag chosen by the
 * role.
 */
#include "platform/vehicle_package/DrivingButtons.h"

#include "platform/core/SceneObject.h"
#include "platform/vehicle_package/DrivingControls.h"

namespace lh {

void DrivingButtons::press() {
    if (isActiveAndEnabled()) apply(true);
}

// Has no active check, unlike press(), because onDisable() calls it and the flag must still be
// cleared then.
void DrivingButtons::release() {
    apply(false);
}

void DrivingButtons::apply(bool on) {
    // Recorded before the lookup, so it follows the button even when no DrivingControls is found.
    held = on;
    DrivingControls* dc = object().getComponentInParent<DrivingControls>();
    if (!dc) return;
    switch (role) {
    case Role::Accelerator:
        dc->accelerator = on;
        break;
    case Role::Brake:
        dc->brakePedal = on;
        break;
    case Role::Left:
        dc->left = on;
        break;
    case Role::Right:
        dc->right = on;
        break;
    }
}

void DrivingButtons::reflect(TypeBuilder<DrivingButtons>& b) {
    b.field<&DrivingButtons::role>({"Accelerator", "Brake", "Left", "Right"})
        .field<&DrivingButtons::held>()
        .state();
    b.op<&DrivingButtons::press>().op<&DrivingButtons::release>();
}

} // namespace lh
