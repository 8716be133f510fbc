#pragma once

#include <memory>

#include "platform/audio/AudioServer.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderServer.h"

namespace lh {

// The backends a program brings; each left empty gets the headless one (sounds recorded, a
// 1280x720 screen with nothing drawn).
struct Backends {
    std::unique_ptr<AudioServer> audio;
    std::unique_ptr<RenderServer> render;
};

// The one way to build an engine: its servers are made at once, in the loop's fixed order
// (physics, input, animation, audio, render, widgets, services), so no hook order depends on
// which component asked first. Headless runs, the desktop program and tests all start here.
std::unique_ptr<Engine> bootstrap(std::shared_ptr<SceneSource> scenes, Backends backends = {});

} // namespace lh
