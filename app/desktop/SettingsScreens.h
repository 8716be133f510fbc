#pragma once

#include <memory>

#include "app/desktop/DesktopUi.h"

namespace lh {

// The settings and controls screens (Dear ImGui windows over the game), the settings and
// controls files they keep, and what the settings do to the window: its size, fullscreen,
// vsync, frame-rate cap, frame-rate counter, render quality, minimap, volumes, steering and the
// pause when the window loses focus. A scene's button asks for a screen through DesktopScreens.
std::unique_ptr<DesktopPart> makeSettingsScreens();

} // namespace lh
