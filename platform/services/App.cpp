#include "platform/services/App.h"

#include "platform/core/Engine.h"

namespace lh {

App& App::current() {
    Engine& e = engine();
    if (App* a = e.module<App>()) return *a;
    return e.addModule<App>();
}

void App::quit() {
    engine().services.record("app", "quit");
    current().quitRequested = true;
}

} // namespace lh
