#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace lh {

// A shooting target that paces sideways, turning back when an obstacle comes within half a
// metre of either side.
class ShootTargetMovement : public Component {
  public:
    float Speed = 3;            ///< m/s
    bool rightmovement = false; ///< moving along its own right axis

    void start() override;
    void update() override;

    static void reflect(TypeBuilder<ShootTargetMovement>& b) {
        b.field<&ShootTargetMovement::Speed>()
            .unit("m/s")
            .field<&ShootTargetMovement::rightmovement>();
    }

  private:
    uint32_t probeMask_ = 0;
};

} // namespace lh
