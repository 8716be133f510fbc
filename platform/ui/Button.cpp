/*
 * Routes pointer clicks through click(), so both obey the same enabled checks.
 */
#include "platform/ui/Button.h"

namespace lh {

void Button::onPointerClick(const PointerEvent&) {
    click();
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    for (const Binding& b : onClick)
        b.fire();
}

} // namespace lh
