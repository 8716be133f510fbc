#include "app/desktop/DesktopUi.h"

#include "app/desktop/GamePads.h"
#include "app/desktop/KeyboardMouse.h"
#include "app/desktop/SettingsScreens.h"
#include "app/desktop/VirtualPad.h"
#include "app/desktop/WidgetPainter.h"

namespace lh {

DesktopUi makeDesktopUi() {
    DesktopUi ui;
    // Each part adds itself here, one line each.
    ui.parts.push_back(makeSettingsScreens()); // first: an open screen takes the pointer and keys
    ui.parts.push_back(std::make_unique<KeyboardMouse>());
    ui.parts.push_back(std::make_unique<GamePads>());
    if (auto pad = VirtualPad::fromEnvironment()) ui.parts.push_back(std::move(pad));
    ui.parts.push_back(std::make_unique<WidgetPainter>());
    return ui;
}

} // namespace lh
