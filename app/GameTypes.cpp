/*
 * Makes the component types known by calling one registration function per group, the platform's
 * first and then the game's; it has to run before a scene naming those types is loaded.
 */
#include "app/GameTypes.h"

#include "camera/CameraTypes.h"
#include "character/CharacterTypes.h"
#include "game_flow/GameFlowTypes.h"
#include "input_hud/InputHudTypes.h"
#include "level_play/LevelPlayTypes.h"
#include "platform/PlatformTypes.h"
#include "props/PropsTypes.h"
#include "vehicle/VehicleTypes.h"

namespace lh {

void registerAllTypes() {
    registerPlatformTypes();
    registerGameFlowTypes();
    registerInputHudTypes();
    registerCharacterTypes();
    registerCameraTypes();
    registerVehicleTypes();
    registerPropsTypes();
    registerLevelPlayTypes();
}

} // namespace lh
