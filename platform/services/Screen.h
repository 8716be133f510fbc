#pragma once

#include <optional>

namespace lh {

// A screen mode: pixels and refresh rate (Hz).
struct Resolution {
    int width = 0, height = 0, refreshRate = 0;
    bool operator==(const Resolution&) const = default;
};

// The screen the game is shown on. A request to change its resolution is recorded as
// ("screen", "setResolution", "WxH fullscreen") and kept for the program's life, across scene
// loads; the window may honour it (it draws its 3D view at that share of itself), a headless
// run only records it.
struct Screen {
    // The render server's screen, at 60 Hz (1280x720 without one).
    static Resolution currentResolution();
    static void setResolution(int width, int height, bool fullscreen);
    // The last resolution asked for; none before the first request.
    static std::optional<Resolution> requested();
    static void forgetRequest(); ///< for a new run in the same program (tests)
};

} // namespace lh
