#include "input_hud/JoystickVirtual.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/WidgetRect.h"
#include "platform/ui/WidgetServer.h"

namespace lh {

float JoystickVirtual::Horizontal() const {
    return _inputVector.x != 0 ? _inputVector.x : Input::getAxis("Horizontal");
}

float JoystickVirtual::Vertical() const {
    return _inputVector.z != 0 ? _inputVector.z : Input::getAxis("Vertical");
}

void JoystickVirtual::onPointerDown(const PointerEvent& e) {
    IsPressed = true;
    onDrag(e);
}

// The rectangle has no pivot of its own: measured from its centre (y up), the pointer lies in
// -0.5..0.5 of the size on both axes, which doubled is the stick's -1..1.
void JoystickVirtual::onDrag(const PointerEvent& e) {
    const Image* bg = BackgroundImage.get();
    if (!bg) return;
    std::optional<ScreenRect> r = WidgetServer::current().screenRect(bg->object());
    if (!r || r->width <= 0 || r->height <= 0) return;
    Vec3 c = r->centre();
    // The press animation swells the background: the stick maps through its size as laid out,
    // so the same push reads the same whatever the swell.
    Vec3 swell = bg->object().localScale();
    float x = (e.position.x - c.x) * std::fabs(swell.x) / r->width;
    float y = (c.y - e.position.y) * std::fabs(swell.y) / r->height;
    _inputVector = {2 * x, 0, 2 * y};
    if (_inputVector.sqrMagnitude() > 1) _inputVector = _inputVector.normalized();
    const WidgetRect* bgRect = bg->object().getComponent<WidgetRect>();
    const Image* knob = JoystickImage.get();
    WidgetRect* knobRect = knob ? knob->object().getComponent<WidgetRect>() : nullptr;
    if (!bgRect || !knobRect) return;
    // Widget positions are in reference pixels with y down.
    knobRect->position = {_inputVector.x * bgRect->size.x * JoystickMaxDistance,
                          -_inputVector.z * bgRect->size.y * JoystickMaxDistance, 0};
}

void JoystickVirtual::onPointerUp(const PointerEvent&) {
    IsPressed = false;
    _inputVector = {};
    const Image* knob = JoystickImage.get();
    if (WidgetRect* k = knob ? knob->object().getComponent<WidgetRect>() : nullptr)
        k->position = {};
}

} // namespace lh
