#pragma once

#include "platform/core/Component.h"

namespace lh {

// An on-screen button with held, went-down and went-up states for the input system.
class ButtonVirtual : public Component {
  public:
    bool IsPressed = false;       ///< held, as the input system reads it
    bool IsPressedVisual = false; ///< held, as the press animation reads it
    bool IsPressedDown = false;   ///< went down in this frame
    bool IsPressedUp = false;     ///< went up in this frame

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;

    Routine DisableIsPressedDownAtEndOfFrame();
    Routine DisableIsPressedUpAtEndOfFrame();

    static void reflect(TypeBuilder<ButtonVirtual>& b) {
        b.field<&ButtonVirtual::IsPressed>()
            .state()
            .field<&ButtonVirtual::IsPressedVisual>()
            .state()
            .field<&ButtonVirtual::IsPressedDown>()
            .state()
            .field<&ButtonVirtual::IsPressedUp>()
            .state();
    }
};

} // namespace lh
