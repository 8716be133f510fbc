#include "input_hud/Touchfield.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace lh {

void Touchfield::onPointerDown(const PointerEvent& e) {
    Pressed = true;
    PointerId = e.pointerId;
    PointerOld = {e.position.x, e.position.y, 0};
}

void Touchfield::onPointerUp(const PointerEvent&) {
    Pressed = false;
}

// The pointer id picks the touch by its index in the current list, as the id and the index of
// the only finger on the area agree; any other id falls back to the mouse.
void Touchfield::update() {
    if (!Pressed) {
        TouchDistance = {};
        return;
    }
    Vec3 p = PointerId >= 0 && PointerId < Input::touchCount() ? Input::touch(PointerId).position
                                                               : Input::mousePosition();
    p.z = 0;
    TouchDistance = {p.x - PointerOld.x, PointerOld.y - p.y, 0}; // up is positive, as for the mouse
    PointerOld = p;
}

} // namespace lh
