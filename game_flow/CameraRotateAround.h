#pragma once

#include "platform/core/Component.h"

namespace lh {

// Turns the showroom camera around the truck, about the world up axis.
class CameraRotateAround : public Component {
  public:
    static inline Ref<CameraRotateAround> instance;

    Ref<SceneObject> RotateCamera; ///< the camera to turn
    Ref<SceneObject> Player;       ///< what it turns around
    bool CheckForRotate = false;   ///< turns only while true
    float speed = 40;              ///< degrees per second of scaled time

    void awake() override;
    void start() override;
    void update() override;

    static void reflect(TypeBuilder<CameraRotateAround>& b) {
        b.field<&instance>()
            .field<&CameraRotateAround::RotateCamera>()
            .field<&CameraRotateAround::Player>()
            .field<&CameraRotateAround::CheckForRotate>()
            .field<&CameraRotateAround::speed>();
    }
};

} // namespace lh
