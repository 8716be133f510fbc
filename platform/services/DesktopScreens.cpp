/*
 * Holds a single pending screen request: a later open() replaces it, and take() returns and clears
 * it.
 */
#include "platform/services/DesktopScreens.h"

#include "platform/core/Engine.h"

namespace lh {

void DesktopScreens::open(const char* screen) {
    engine().services.record("screens", "open", screen);
    requested = screen;
}

std::string DesktopScreens::take() {
    std::string s;
    s.swap(requested);
    return s;
}

} // namespace lh
