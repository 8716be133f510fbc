#include "platform/ui/Slider.h"

#include "platform/math/Vec3.h"

namespace lh {

void Slider::setValue(float v) {
    v = clamp(v, minValue, maxValue);
    if (v == value) return;
    value = v;
    for (const Binding& b : onValueChanged)
        b.fire(Arg{value});
}

} // namespace lh
