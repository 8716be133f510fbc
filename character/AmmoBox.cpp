/*
 * Adds a box's rounds to the reserve of the weapon held by the player who touches it.
 */
#include "character/AmmoBox.h"

#include "character/ThirdPersonController.h"
#include "character/Weapon.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace lh {

void AmmoBox::onTriggerEnter(Collider& other) {
    SceneObject& o = other.object();
    if (!o.compareTag("Player")) return;
    // The controller is looked up on the collider's own object, so a tagged child without one
    // takes nothing.
    const ThirdPersonController* pl = o.getComponent<ThirdPersonController>();
    if (!pl || !pl->IsArmed) return;
    Weapon* w = pl->WeaponInUse.get();
    if (!w) return;
    const bool forThis = w->WeaponSwitchID == WeaponSwitchID;
    if (forThis) w->TotalBullets += AmmoCount;
    if (WeaponSwitchID == -1) w->TotalBullets += AmmoCount;
    if (forThis) engine().destroy(object());
}

} // namespace lh
