/*
 * Searches the engine's objects anew on each call, caching nothing here.
 */
#include "platform/render/Camera.h"

#include "platform/core/Engine.h"

namespace lh {

Camera* Camera::current() {
    return engine().findObjectOfType<Camera>();
}

} // namespace lh
