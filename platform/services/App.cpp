/*
 * Finds the engine's App, throwing when there is none, and turns quit() into a recorded call plus
 * a flag.
 */
#include "platform/services/App.h"

#include <stdexcept>

#include "platform/core/Engine.h"

namespace lh {

App& App::current() {
    App* a = engine().servers().app;
    if (!a) throw std::logic_error("the engine has no app service (not built by the bootstrap)");
    return *a;
}

void App::quit() {
    engine().services.record("app", "quit");
    current().quitRequested = true;
}

} // namespace lh
