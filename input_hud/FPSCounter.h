#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace lh {

class Text;

// The frame rate on a label, "60FPS", from red at 0 to green at 60 and up, refreshed every
// RefreshRate seconds.
class FPSCounter : public Component {
  public:
    Ref<Text> FPSText;
    float RefreshRate = 0.5f; ///< s between refreshes

    void start() override;
    void UpdateFrameRateOnScreen();
    // Frames per second of this frame's unscaled length, truncated; 0 for a frame of no length.
    int FrameRate() const;

    static void reflect(TypeBuilder<FPSCounter>& b);
};

} // namespace lh
