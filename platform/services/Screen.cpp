/*
 * Reports the render server's screen size and separately remembers the last resolution asked for;
 * currentResolution() does not look at that request.
 */
#include "platform/services/Screen.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/render/RenderServer.h"

namespace lh {

namespace {
std::optional<Resolution> asked;
} // namespace

Resolution Screen::currentResolution() {
    Vec3 s = HeadlessRender::kDefaultSize;
    if (Engine::exists())
        if (RenderServer* r = engine().servers().render) s = r->screenSize();
    // The size is cut to whole pixels, so 1280.9 gives 1280.
    return {int(s.x), int(s.y), 60};
}

void Screen::setResolution(int width, int height, bool fullscreen) {
    asked = Resolution{width, height, 60};
    // The request is kept even without an engine; only the recording needs one.
    if (Engine::exists())
        engine().services.record("screen", "setResolution",
                                 std::to_string(width) + "x" + std::to_string(height) +
                                     (fullscreen ? " fullscreen" : " windowed"));
}

std::optional<Resolution> Screen::requested() {
    return asked;
}

void Screen::forgetRequest() {
    asked.reset();
}

} // namespace lh
