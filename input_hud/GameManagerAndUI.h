#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace lh {

class ThirdPersonController;

// The HUD manager. Its IsMobile flag is the system-wide touch-device switch.
class GameManagerAndUI : public Component {
  public:
    Ref<ThirdPersonController> PlayerCharacter;
    bool IsMobile = false; ///< on-screen controls and touch camera

    static void reflect(TypeBuilder<GameManagerAndUI>& b);
};

} // namespace lh
