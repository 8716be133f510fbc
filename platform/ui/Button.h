#pragma once

#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

namespace lh {

// A clickable widget; a click calls its bindings in order while it is interactable.
class Button : public Component {
  public:
    bool interactable = true;
    std::vector<Binding> onClick;

    void onPointerClick(const PointerEvent&) override;
    // Presses the button as a click would.
    void click();

    static void reflect(TypeBuilder<Button>& b) {
        b.field<&Button::interactable>().field<&Button::onClick>();
        b.op<&Button::click>();
    }
};

} // namespace lh
