#include "app/desktop/DesktopUi.h"

namespace lh {

DesktopUi makeDesktopUi() {
    DesktopUi ui;
    // Each part adds itself here, one line each.
    return ui;
}

} // namespace lh
