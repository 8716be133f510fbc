#pragma once

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

// A transparent area that reports how far the finger (or mouse) pressing it moved since the
// previous frame. Its y counts up the screen, like the mouse's vertical axis. It runs before the
// input system reads it (execution order).
class Touchfield : public Component {
  public:
    static constexpr int kExecutionOrder = -45;

    Vec3 TouchDistance; ///< screen pixels moved since the previous frame, up positive, z 0
    Vec3 PointerOld;    ///< the pointer's screen position at the previous frame, z 0
    int PointerId = 0;  ///< the pointer that pressed
    bool Pressed = false;

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void update() override;

    static void reflect(TypeBuilder<Touchfield>& b) {
        b.field<&Touchfield::TouchDistance>()
            .state()
            .field<&Touchfield::PointerOld>()
            .state()
            .field<&Touchfield::PointerId>()
            .state()
            .field<&Touchfield::Pressed>()
            .state()
            .executionOrder(kExecutionOrder);
    }
};

} // namespace lh
