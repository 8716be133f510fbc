#pragma once

#include <string>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

// The car-transport loading as seen: while the animator plays its state, the loaded car drives
// from the foot of the ramp onto the deck, and stays there; before that no car is on it.
class CarTransportRamp : public Component {
  public:
    Ref<Animator> animator;
    std::string state = "Car_Transport_Ani1_UP";
    Ref<SceneObject> car;    ///< a child of this object
    Vec3 rampFoot{0, 0, 9}; ///< m, local
    Vec3 rampTop{0, 1.4f, 4};
    Vec3 deck{0, 1.4f, -3};
    float seconds = 8; ///< s from the foot to the deck

    void update() override;

    static void reflect(TypeBuilder<CarTransportRamp>& b) {
        b.field<&CarTransportRamp::animator>()
            .required()
            .field<&CarTransportRamp::state>()
            .field<&CarTransportRamp::car>()
            .required()
            .field<&CarTransportRamp::rampFoot>()
            .unit("m")
            .field<&CarTransportRamp::rampTop>()
            .unit("m")
            .field<&CarTransportRamp::deck>()
            .unit("m")
            .field<&CarTransportRamp::seconds>()
            .unit("s")
            .range(0.1f, 60);
    }
};

} // namespace lh
