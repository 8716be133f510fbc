#pragma once

#include "platform/core/Component.h"

namespace lh {

// Plants the feet on the ground under them. For now it holds the switches the character writes;
// the placement itself comes later.
class TovFootPlacement : public Component {
  public:
    bool SmoothIKTransition = true;       ///< blend the feet between planted and animated
    bool BlockBodyPositioning = false;    ///< keep the body where the animation puts it
    bool EnableDynamicBodyPlacing = true; ///< lower and raise the body to the feet

    static void reflect(TypeBuilder<TovFootPlacement>& b) {
        b.field<&TovFootPlacement::SmoothIKTransition>()
            .field<&TovFootPlacement::BlockBodyPositioning>()
            .field<&TovFootPlacement::EnableDynamicBodyPlacing>();
    }
};

} // namespace lh
