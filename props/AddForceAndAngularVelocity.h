#pragma once

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

// A one-time push and spin of the object's body when it comes into the scene: debris pieces,
// ejected parts.
class AddForceAndAngularVelocity : public Component {
  public:
    Vec3 Force;           ///< N·s, an impulse along the body's own axes
    Vec3 AngularVelocity; ///< rad/s, world axes
    bool GenerateRandomForce = false;
    float RandomForceRange = 0; ///< N·s, each axis drawn from [-range, range]
    bool GenerateRandomAngularVelocity = false;
    float RandomAngularVelocityRange = 0; ///< rad/s, each axis drawn from [-range, range]

    void start() override;

    static void reflect(TypeBuilder<AddForceAndAngularVelocity>& b);
};

} // namespace lh
