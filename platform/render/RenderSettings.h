#pragma once

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace lh {

// The look of a scene's surroundings: the sky behind everything, the fog that fades far things
// into the horizon, and the light that reaches surfaces the sun does not. The first enabled one
// on an active object counts; without one the renderer uses these defaults.
class RenderSettings : public Component {
  public:
    Color skyColor{0.36f, 0.58f, 0.86f, 1};     ///< overhead
    Color horizonColor{0.74f, 0.83f, 0.92f, 1}; ///< at eye level; also the fog's colour
    Color ambientLight{0.38f, 0.42f, 0.48f, 1};
    float fogStart = 120; ///< m from the camera where the fog begins
    float fogEnd = 700;   ///< m where only fog is seen

    static void reflect(TypeBuilder<RenderSettings>& b) {
        b.field<&RenderSettings::skyColor>()
            .field<&RenderSettings::horizonColor>()
            .field<&RenderSettings::ambientLight>()
            .field<&RenderSettings::fogStart>()
            .unit("m")
            .field<&RenderSettings::fogEnd>()
            .unit("m");
    }
};

} // namespace lh
