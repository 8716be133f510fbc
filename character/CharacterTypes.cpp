#include "character/CharacterTypes.h"

#include "character/ThirdPersonController.h"

namespace lh {

void registerCharacterTypes() {
    TypeRegistry::get().add<ThirdPersonController>("ThirdPersonController");
}

} // namespace lh
