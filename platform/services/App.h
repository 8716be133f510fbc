#pragma once

#include "platform/core/Module.h"

namespace lh {

// The running application. quit() is recorded as ("app", "quit") and asks the program to end
// after the current frame; the program reads quitRequested. One per engine, made by the bootstrap.
class App : public Module {
  public:
    bool quitRequested = false;

    static App& current();
    static void quit();
};

} // namespace lh
