#include "character/CharacterTypes.h"

#include "character/ThirdPersonController.h"
#include "character/TovFootPlacement.h"

namespace lh {

void registerCharacterTypes() {
    TypeRegistry::get().add<ThirdPersonController>("ThirdPersonController");
    TypeRegistry::get().add<TovFootPlacement>("TovFootPlacement");
}

} // namespace lh
