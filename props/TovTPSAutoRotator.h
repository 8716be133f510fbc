#pragma once

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

// Turns its object steadily about a fixed set of axes, world or its own.
class TovTPSAutoRotator : public Component {
  public:
    enum class RotationSpace { World, Self };

    float Speed = 1;
    Vec3 RotateAxis;                            ///< deg/s about x, y, z, times Speed
    RotationSpace Space = RotationSpace::World; ///< whose axes RotateAxis names

    void update() override;

    static void reflect(TypeBuilder<TovTPSAutoRotator>& b) {
        b.field<&TovTPSAutoRotator::Speed>()
            .field<&TovTPSAutoRotator::RotateAxis>()
            .unit("deg/s")
            .field<&TovTPSAutoRotator::Space>({"World", "Self"});
    }
};

} // namespace lh
