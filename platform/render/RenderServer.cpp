/*
 * Reads the render server out of the current engine's servers and turns a null entry into an
 * exception.
 */
#include "platform/render/RenderServer.h"

#include <stdexcept>

#include "platform/core/Engine.h"

namespace lh {

RenderServer& RenderServer::current() {
    RenderServer* s = engine().servers().render;
    if (!s) throw std::logic_error("the engine has no render server (not built by the bootstrap)");
    return *s;
}

} // namespace lh
