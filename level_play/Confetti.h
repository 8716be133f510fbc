#pragma once

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

// Every child of its object is a scrap of confetti: each falls through the box `area` (centred
// on the object, local) swaying and tumbling, and starts again at the top when it reaches the
// bottom. Where and how each falls comes from its index, so a run looks the same every time.
class Confetti : public Component {
  public:
    Vec3 area{12, 8, 12};   ///< m
    float fallSpeed = 1.6f; ///< m/s
    float sway = 0.6f;      ///< m
    float spin = 300;       ///< deg/s
    float clock = 0;        ///< s since shown

    void onEnable() override { clock = 0; }
    void update() override;

    static void reflect(TypeBuilder<Confetti>& b) {
        b.field<&Confetti::area>()
            .unit("m")
            .field<&Confetti::fallSpeed>()
            .unit("m/s")
            .field<&Confetti::sway>()
            .unit("m")
            .field<&Confetti::spin>()
            .unit("deg/s")
            .field<&Confetti::clock>()
            .unit("s")
            .state();
    }
};

} // namespace lh
