#pragma once

#include "platform/core/Component.h"

namespace lh {

// A view into the scene. A scene may hold several; the enabled one on an active object is drawn.
class Camera : public Component {
  public:
    float fieldOfView = 60; ///< vertical, degrees

    // The camera that would be drawn: the first enabled one on an active object; null if none.
    static Camera* current();

    static void reflect(TypeBuilder<Camera>& b) {
        b.field<&Camera::fieldOfView>().unit("deg").range(1, 179);
    }
};

} // namespace lh
