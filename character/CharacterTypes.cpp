/*
 * Registers the character components in the shared type registry, each under the string given
 * beside it.
 */
#include "character/CharacterTypes.h"

#include "character/AdvancedRagdollController.h"
#include "character/AmmoBox.h"
#include "character/ThirdPersonController.h"
#include "character/TovFootPlacement.h"
#include "character/Weapon.h"
#include "character/WeaponAimRotationCenter.h"
#include "character/WeaponSlotKeys.h"

namespace lh {

// The string is an argument of its own, so renaming a class leaves its registered name as it was.
void registerCharacterTypes() {
    TypeRegistry::get().add<ThirdPersonController>("ThirdPersonController");
    TypeRegistry::get().add<TovFootPlacement>("TovFootPlacement");
    TypeRegistry::get().add<Weapon>("Weapon");
    TypeRegistry::get().add<WeaponAimRotationCenter>("WeaponAimRotationCenter");
    TypeRegistry::get().add<AmmoBox>("AmmoBox");
    TypeRegistry::get().add<WeaponSlotKeys>("WeaponSlotKeys");
    TypeRegistry::get().add<AdvancedRagdollController>("AdvancedRagdollController");
}

} // namespace lh
