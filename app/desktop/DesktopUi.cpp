#include "app/desktop/DesktopUi.h"

namespace lh {

// No widgets are drawn yet: the window shows the 3D scene and the minimap.
DesktopUi makeDesktopUi() {
    return {};
}

} // namespace lh
