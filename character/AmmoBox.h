#pragma once

#include "platform/core/Component.h"

namespace lh {

// A trigger that adds rounds to the reserve of the weapon in the player's hand: a box for one
// weapon kind is taken only with that weapon in hand and then goes; a box for any weapon
// (WeaponSwitchID -1) refills on every entry and stays.
class AmmoBox : public Component {
  public:
    int AmmoCount = 32;
    int WeaponSwitchID = -1; ///< the weapon kind it serves; -1 any

    void onTriggerEnter(Collider& other) override;

    static void reflect(TypeBuilder<AmmoBox>& b) {
        b.field<&AmmoBox::AmmoCount>().field<&AmmoBox::WeaponSwitchID>();
    }
};

} // namespace lh
