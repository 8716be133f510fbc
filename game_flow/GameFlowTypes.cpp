/*
 * Registers the four menu and level-select component types with the type registry, each under a
 * string equal to its class name.
 */
#include "game_flow/GameFlowTypes.h"

#include "game_flow/CameraRotateAround.h"
#include "game_flow/LoadAds.h"
#include "game_flow/MenuUI__Managar.h"
#include "game_flow/Unlock_Script.h"

namespace lh {

void registerGameFlowTypes() {
    auto& r = TypeRegistry::get();
    r.add<MenuUI__Managar>("MenuUI__Managar");
    r.add<CameraRotateAround>("CameraRotateAround");
    r.add<LoadAds>("LoadAds");
    r.add<Unlock_Script>("Unlock_Script");
}

} // namespace lh
