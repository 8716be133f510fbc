#pragma once

#include "platform/core/Component.h"

namespace lh {

class DrivingControls;

// One on-screen driving button: held while pressed, it holds its pedal or direction on the
// DrivingControls above it. Disabled (or hidden), it lets go and ignores presses.
class DrivingButtons : public Component {
  public:
    enum class Role { Accelerator, Brake, Left, Right };
    Role role = Role::Accelerator;
    bool held = false;

    void press();
    void release();

    void onPointerDown(const PointerEvent&) override { press(); }
    void onPointerUp(const PointerEvent&) override { release(); }
    void onDisable() override { release(); }

    static void reflect(TypeBuilder<DrivingButtons>& b);

  private:
    void apply(bool on);
};

} // namespace lh
