#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace lh {

// The number keys of the character's inventory: the named input at index i takes the character
// on its object straight to `Weapons[i]` when that one is unlocked and not already in hand, as
// one switch does (the weapon dips, the hands reach for it, a reload holds it). Not while
// driving or dead.
class WeaponSlotKeys : public Component {
  public:
    std::vector<std::string> SlotInputs{"Weapon1", "Weapon2", "Weapon3", "Weapon4"};

    void update() override;

    static void reflect(TypeBuilder<WeaponSlotKeys>& b);
};

} // namespace lh
