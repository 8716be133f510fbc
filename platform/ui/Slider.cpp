/*
 * Maps the pointer's place along the widget's on-screen width to a value, and fires the bindings
 * only when the clamped value differs from the stored one.
 */
#include "platform/ui/Slider.h"

#include "platform/core/Engine.h"
#include "platform/math/Vec3.h"
#include "platform/ui/WidgetServer.h"

namespace lh {

void Slider::setValue(float v) {
    v = clamp(v, minValue, maxValue);
    if (v == value) return;
    value = v;
    for (const Binding& b : onValueChanged)
        b.fire(Arg{value});
}

void Slider::onPointerDown(const PointerEvent& e) {
    onDrag(e);
}

void Slider::onDrag(const PointerEvent& e) {
    if (!interactable || !engine().servers().widgets) return;
    auto r = WidgetServer::current().screenRect(object());
    if (!r || r->width <= 0) return;
    // With ends 0 and 10, a rectangle at x 100 and 200 wide, a pointer at 150 gives 0.25, so 2.5.
    setValue(minValue + clamp01((e.position.x - r->x) / r->width) * (maxValue - minValue));
}

} // namespace lh
