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

    // A press or drag sets the value under the pointer, along the widget's width.
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

    static void reflect(TypeBuilder<Slider>& b) {
        b.field<&Slider::minValue>()
            .field<&Slider::maxValue>()
            .field<&Slider::value>()
            .field<&Slider::interactable>()
            .field<&Slider::onValueChanged>();
        b.op<&Slider::setValue>();
    }
};

} // namespace lh
