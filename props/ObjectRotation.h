#pragma once

#include "platform/core/Component.h"

namespace lh {

// Spins its object about its own x, y and z axes (those switched on), one after the other.
class ObjectRotation : public Component {
  public:
    float speed = 0; ///< deg/s
    bool x = false, y = false, z = false;
    static inline Ref<ObjectRotation> Instance;

    void start() override;
    void update() override;

    static void reflect(TypeBuilder<ObjectRotation>& b) {
        b.field<&ObjectRotation::speed>()
            .unit("deg/s")
            .field<&ObjectRotation::x>()
            .field<&ObjectRotation::y>()
            .field<&ObjectRotation::z>()
            .field<&Instance>();
    }
};

} // namespace lh
