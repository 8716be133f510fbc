/*
 * Enters the prop component classes in the type registry, each under a string name.
 * registerPropsTypes fetches the one registry and adds the classes in turn; it keeps no state of
 * its own.
 */
#include "props/PropsTypes.h"

#include "character/ThirdPersonController.h"
#include "props/AddForceAndAngularVelocity.h"
#include "props/AutoDestroy.h"
#include "props/AutoDisable.h"
#include "props/AutoInstantiate.h"
#include "props/Bullet.h"
#include "props/CommentTool.h"
#include "props/DestructibleObject.h"
#include "props/FractureTool.h"
#include "props/GizmosSettings.h"
#include "props/ObjectRotation.h"
#include "props/SceneController.h"
#include "props/SciFiDoor.h"
#include "props/ShootTargetMovement.h"
#include "props/SimpleLevelTransition.h"
#include "props/TovTPSAutoRotator.h"
#include "props/WeaponCreatorSettingsVisualizer.h"

namespace lh {

// Each string here matches its class's spelling, but nothing ties the two together: renaming a
// class leaves its registered name as it was. A new prop component needs both its header included
// above and a line here.
void registerPropsTypes() {
    TypeRegistry& r = TypeRegistry::get();
    r.add<SciFiDoor>("SciFiDoor");
    r.add<AutoDestroy>("AutoDestroy");
    r.add<AutoDisable>("AutoDisable");
    r.add<AutoInstantiate>("AutoInstantiate");
    r.add<SceneController>("SceneController");
    r.add<SimpleLevelTransition>("SimpleLevelTransition");
    r.add<TovTPSAutoRotator>("TovTPSAutoRotator");
    r.add<ObjectRotation>("ObjectRotation");
    r.add<ShootTargetMovement>("ShootTargetMovement");
    r.add<CommentTool>("CommentTool");
    r.add<GizmosSettings>("GizmosSettings");
    r.add<WeaponCreatorSettingsVisualizer>("WeaponCreatorSettingsVisualizer");
    r.add<Bullet>("Bullet");
    r.add<DestructibleObject>("DestructibleObject");
    r.add<AddForceAndAngularVelocity>("AddForceAndAngularVelocity");
    r.add<FractureTool>("FractureTool");
}

} // namespace lh
