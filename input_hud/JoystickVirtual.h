#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"
#include "platform/ui/Image.h"

namespace lh {

// The on-screen movement stick, on its background widget: a press or drag maps the pointer
// through the background's rectangle onto -1..1 on both axes and moves the knob with it.
class JoystickVirtual : public Component {
  public:
    float JoystickMaxDistance = 0.45f; ///< knob travel, as a fraction of the background's size
    Ref<Image> BackgroundImage;
    Ref<Image> JoystickImage;
    Vec3 _inputVector; ///< x horizontal, z vertical (up is +), y 0; length at most 1
    bool IsPressed = false;

    Vec3 InputVector() const { return _inputVector; }
    // The stick's deflection, or the engine axis of that name while it is centred on that axis.
    float Horizontal() const;
    float Vertical() const;

    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    static void reflect(TypeBuilder<JoystickVirtual>& b) {
        b.field<&JoystickVirtual::JoystickMaxDistance>()
            .field<&JoystickVirtual::BackgroundImage>()
            .required()
            .field<&JoystickVirtual::JoystickImage>()
            .required()
            .field<&JoystickVirtual::_inputVector>()
            .state()
            .field<&JoystickVirtual::IsPressed>()
            .state();
    }
};

} // namespace lh
