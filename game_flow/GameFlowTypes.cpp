#include "game_flow/GameFlowTypes.h"

#include "game_flow/MenuUI__Managar.h"

namespace lh {

void registerGameFlowTypes() { TypeRegistry::get().add<MenuUI__Managar>(); }

} // namespace lh
