#include "app/GameTypes.h"

#include "game_flow/GameFlowTypes.h"
#include "platform/PlatformTypes.h"

namespace lh {

void registerAllTypes() {
    registerPlatformTypes();
    registerGameFlowTypes();
}

} // namespace lh
