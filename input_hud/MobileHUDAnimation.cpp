/*
 * Eases the colour and scale of each on-screen button and of the stick towards a pressed or a
 * normal look. At the start the images are looked up once and kept in a list parallel to the
 * buttons; each frame then reads the pressed flags and moves every image part of the way to its
 * target. The current colour and scale of the image are the only animation state, so a press or
 * release midway carries on from the look reached so far.
 */
#include "input_hud/MobileHUDAnimation.h"

#include <algorithm>

#include "input_hud/ButtonVirtual.h"
#include "input_hud/JoystickVirtual.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

namespace lh {

namespace {

// Linear step from a to b: t 0 stays at a, t 1 lands on b.
float ease(float a, float b, float t) {
    return a + (b - a) * t;
}
Color ease(Color a, Color b, float t) {
    return {ease(a.r, b.r, t), ease(a.g, b.g, t), ease(a.b, b.b, t), ease(a.a, b.a, t)};
}
void easeScale(SceneObject& o, float to, float t) {
    Vec3 s = o.localScale();
    o.setLocalScale({ease(s.x, to, t), ease(s.y, to, t), ease(s.z, to, t)});
}

} // namespace

void MobileHUDAnimation::start() {
    if (MobileButtons.empty())
        for (ButtonVirtual* b : object().getComponentsInChildren<ButtonVirtual>())
            MobileButtons.emplace_back(b);
    // Sized to match MobileButtons, as update uses one index for both lists; a button without an
    // image keeps a null entry and is skipped there.
    ImageButtons.assign(MobileButtons.size(), nullptr);
    if (JoystickVirtual* j = Joystick.get()) _joystickimage = j->object().getComponent<Image>();
    if (Image* r = RunButtonRight.get()) RunButtonRight = r->object().getComponent<Image>();
    if (Image* r = RunButton.get()) _runbuttonimage = r->object().getComponent<Image>();
    for (size_t i = 0; i < MobileButtons.size(); ++i)
        if (ButtonVirtual* b = MobileButtons[i].get())
            ImageButtons[i] = b->object().getComponent<Image>();
}

void MobileHUDAnimation::update() {
    // The clamp stops a long frame from overshooting: at speed 3, a 0.02 s frame gives 0.06, so
    // alpha 0.5 moves to 0.53 on the way to 1, while a 0.5 s frame gives 1.5, cut to 1.
    const float t = std::clamp(SimulationSpeed * engine().time.unscaledDeltaTime, 0.0f, 1.0f);
    const bool shrinkBack = RunButtonRight.get() != nullptr;
    for (size_t i = 0; i < MobileButtons.size(); ++i) {
        Image* img = ImageButtons[i].get();
        ButtonVirtual* b = MobileButtons[i].get();
        if (!img || !b) continue;
        if (b->IsPressedVisual) {
            img->color = ease(img->color, PressedColor, t);
            easeScale(img->object(), PressedScale, t);
        } else {
            img->color = ease(img->color, NormalColor, t);
            if (shrinkBack) easeScale(img->object(), NormalScale, t);
        }
    }
    if (Image* stick = _joystickimage.get()) {
        // Joystick is read without a check because start takes this image from it. Unlike the
        // buttons, the stick returns to NormalScale whether or not RunButtonRight is set.
        bool held = Joystick->IsPressed;
        stick->color = ease(stick->color, held ? PressedColor : NormalColor, t);
        easeScale(stick->object(), held ? PressedScale : NormalScale, t);
    }
}

void MobileHUDAnimation::reflect(TypeBuilder<MobileHUDAnimation>& b) {
    using M = MobileHUDAnimation;
    b.field<&M::SimulationSpeed>()
        .unit("1/s")
        .field<&M::NormalColor>()
        .field<&M::PressedColor>()
        .field<&M::NormalScale>()
        .field<&M::PressedScale>()
        .field<&M::Joystick>()
        .field<&M::RunButton>()
        .field<&M::RunButtonRight>()
        .field<&M::PickupButton>()
        .field<&M::_runbuttonimage>()
        .state()
        .field<&M::_joystickimage>()
        .state()
        .field<&M::MobileButtons>()
        .field<&M::ImageButtons>()
        .state();
}

} // namespace lh
