#include "input_hud/GameManagerAndUI.h"

namespace lh {

void GameManagerAndUI::reflect(TypeBuilder<GameManagerAndUI>& b) {
    b.field<&GameManagerAndUI::IsMobile>();
}

} // namespace lh
