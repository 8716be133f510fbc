#pragma once

#include <string>

#include "platform/core/Component.h"

namespace lh {

enum class DrivingScheme { Buttons, SteeringWheel };

// The on-screen driving controls: pedals and, by the game-wide scheme, left/right buttons or a
// steering wheel. DrivingButtons below it press its pedals and buttons; the wheel is turned by
// setWheelAngle and springs back when released.
class DrivingControls : public Component {
  public:
    // Game-wide, survives scene loads; switched by the game's settings.
    static inline DrivingScheme scheme = DrivingScheme::Buttons;
    static void setScheme(DrivingScheme s);

    Ref<SceneObject> buttonsPanel; ///< shown with the Buttons scheme
    Ref<SceneObject> wheelPanel;   ///< shown with the SteeringWheel scheme
    float wheelLock = 450;         ///< degrees the on-screen wheel turns for full steering
    float wheelReturnSpeed = 720;  ///< degrees per second it springs back when let go

    // Held by DrivingButtons; the wheel as turned.
    bool accelerator = false, brakePedal = false, left = false, right = false;
    float wheelAngle = 0; ///< degrees, positive to the right
    bool wheelHeld = false;

    float throttleInput() const { return accelerator ? 1.0f : 0.0f; }
    float brakeInput() const { return brakePedal ? 1.0f : 0.0f; }
    float steerInput() const;

    void setWheelAngle(float degrees); // while the wheel is dragged
    void releaseWheel();
    void useScheme(std::string name); // "Buttons" or "SteeringWheel", for calls by name

    void update() override;
    void onDisable() override;

    static void reflect(TypeBuilder<DrivingControls>& b);
};

} // namespace lh
