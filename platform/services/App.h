#pragma once

#include "platform/core/Module.h"

namespace lh {

// The running application. quit() is recorded as ("app", "quit") and asks the program to end
// after the current frame; the program reads quitRequested. One per engine, made by the bootstrap.
class App : public Module {
  public:
    bool quitRequested = false;
    bool cursorLocked = false; ///< the pointer is held in the window and hidden

    static App& current();
    static void quit();
    static void lockCursor(bool on) { current().cursorLocked = on; }
};

} // namespace lh
