#pragma once

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

// Carries its object from one local point to another over and over, as a crane does: up by
// `lift`, across, down, then back to the start unseen.
class Shuttle : public Component {
  public:
    Vec3 from;        ///< m, local to the parent
    Vec3 to;          ///< m, local to the parent
    float lift = 2;   ///< m
    float period = 4; ///< s a trip takes
    float clock = 0;  ///< s into this trip

    void update() override;

    static void reflect(TypeBuilder<Shuttle>& b) {
        b.field<&Shuttle::from>()
            .unit("m")
            .field<&Shuttle::to>()
            .unit("m")
            .field<&Shuttle::lift>()
            .unit("m")
            .field<&Shuttle::period>()
            .unit("s")
            .range(0.1f, 600)
            .field<&Shuttle::clock>()
            .unit("s")
            .state();
    }
};

} // namespace lh
