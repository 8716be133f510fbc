#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"

namespace lh {

class ButtonVirtual;
class Image;
class JoystickVirtual;

// Fades and swells the on-screen buttons and the stick while they are pressed, on unscaled
// time, so it goes on while a pause freezes the game.
class MobileHUDAnimation : public Component {
  public:
    float SimulationSpeed = 3; ///< easing rate, 1/s
    Color NormalColor{1, 1, 1, 0.5f};
    Color PressedColor{1, 1, 1, 1};
    float NormalScale = 1;
    float PressedScale = 1.15f;
    Ref<JoystickVirtual> Joystick;
    Ref<Image> RunButton;
    Ref<Image> RunButtonRight; ///< set: released buttons also shrink back
    Ref<Image> PickupButton;
    Ref<Image> _runbuttonimage;
    Ref<Image> _joystickimage;
    std::vector<Ref<ButtonVirtual>> MobileButtons; ///< empty: every one below, at the first frame
    std::vector<Ref<Image>> ImageButtons;          ///< the image of each of MobileButtons

    void start() override;
    void update() override;

    static void reflect(TypeBuilder<MobileHUDAnimation>& b);
};

} // namespace lh
