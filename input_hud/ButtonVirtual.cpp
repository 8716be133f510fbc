/*
 * Turns pointer events into held, went-down and went-up flags; a routine clears each edge flag at
 * the end of the frame, so readers have to poll every frame.
 */
#include "input_hud/ButtonVirtual.h"

namespace lh {

void ButtonVirtual::onPointerDown(const PointerEvent&) {
    IsPressed = true;
    IsPressedVisual = true;
    IsPressedDown = true;
    // Clears the opposite edge, so after an up and a down in one frame only the later reads true.
    IsPressedUp = false;
    startRoutine(DisableIsPressedDownAtEndOfFrame());
}

void ButtonVirtual::onPointerUp(const PointerEvent&) {
    IsPressed = false;
    IsPressedVisual = false;
    IsPressedDown = false;
    IsPressedUp = true;
    startRoutine(DisableIsPressedUpAtEndOfFrame());
}

Routine ButtonVirtual::DisableIsPressedDownAtEndOfFrame() {
    co_await EndOfFrame{};
    IsPressedDown = false;
}

Routine ButtonVirtual::DisableIsPressedUpAtEndOfFrame() {
    co_await EndOfFrame{};
    IsPressedUp = false;
}

} // namespace lh
