#pragma once

#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

namespace lh {

// Calls bindings on pointer down and up, for hold-to-use widgets such as an accelerator pedal.
class EventTrigger : public Component {
  public:
    std::vector<Binding> pointerDown;
    std::vector<Binding> pointerUp;

    void onPointerDown(const PointerEvent&) override {
        for (const Binding& b : pointerDown)
            b.fire();
    }
    void onPointerUp(const PointerEvent&) override {
        for (const Binding& b : pointerUp)
            b.fire();
    }

    static void reflect(TypeBuilder<EventTrigger>& b) {
        b.field<&EventTrigger::pointerDown>().field<&EventTrigger::pointerUp>();
    }
};

} // namespace lh
