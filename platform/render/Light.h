#pragma once

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace lh {

// The sun: a directional light shining along its object's forward axis. The first enabled one
// on an active object lights the scene and casts its shadows.
class Light : public Component {
  public:
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;         ///< multiplier on color
    float shadowStrength = 0.7f; ///< 0: no shadows, 1: shadowed parts get only the ambient light
    float shadowDistance = 90;   ///< m around the camera that get shadows

    static void reflect(TypeBuilder<Light>& b) {
        b.field<&Light::color>()
            .field<&Light::intensity>()
            .range(0, 8)
            .field<&Light::shadowStrength>()
            .range(0, 1)
            .field<&Light::shadowDistance>()
            .unit("m")
            .range(5, 1000);
    }
};

} // namespace lh
