#pragma once

#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

namespace lh {

// A value widget between minValue and maxValue; a change calls its bindings with the value.
class Slider : public Component {
  public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool interactable = true;
    std::vector<Binding> onValueChanged;

    // Sets the value (clamped) and calls the bindings when it changed.
    void setValue(float v);

    static void reflect(TypeBuilder<Slider>& b) {
        b.field("minValue", &Slider::minValue)
            .field("maxValue", &Slider::maxValue)
            .field("value", &Slider::value)
            .field("interactable", &Slider::interactable)
            .field("onValueChanged", &Slider::onValueChanged);
        b.op("setValue", &Slider::setValue);
    }
};

} // namespace lh
