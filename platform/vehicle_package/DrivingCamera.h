#pragma once

#include "platform/core/Component.h"

namespace lh {

// A chase camera: after the frame's updates it places its object behind and above the target
// vehicle, along the vehicle's heading. With autoFocus it aims at the vehicle; without, it
// looks along the heading tilted down by pitch.
class DrivingCamera : public Component {
  public:
    Ref<SceneObject> target; ///< unset: the vehicle whose controller is active
    float distance = 12;     ///< m behind the target
    float height = 5;        ///< m above it
    float pitch = 15;        ///< degrees down, without autoFocus
    bool autoFocus = true;
    float followSpeed = 5; ///< 1/s how fast it catches up; 0 sticks to the target

    // Camera settings the game changes (recorded as package calls).
    void setDistance(float m);
    void setHeight(float m);
    void setPitch(float degrees);
    void setAutoFocus(bool on);

    void lateUpdate() override;

    static void reflect(TypeBuilder<DrivingCamera>& b);

  private:
    SceneObject* followed();

    bool placed_ = false;      // the first placement snaps
    Ref<SceneObject> vehicle_; // the vehicle followed without a target
};

} // namespace lh
