#pragma once

#include "platform/core/Component.h"
#include "platform/services/Screen.h"

namespace lh {

// Lowers the screen's resolution by a quality factor, always from the size recorded on the
// first run (kept in the settings store), never from an already lowered one.
class PixelQualityScale : public Component {
  public:
    Resolution start_current_resolution;
    float ResolutionQuality = 1; ///< divisor of both sides: 1 keeps the size, 2 halves it

    void start() override;
    void SetRenderResolutionQuality(int width, int height);

    static void reflect(TypeBuilder<PixelQualityScale>& b);
};

} // namespace lh
