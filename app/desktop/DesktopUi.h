#pragma once

#include <SDL.h>
#include <functional>

namespace lh {

class Engine;

// What the widget and device layer plugs into the window's frame; every part is optional.
struct DesktopUi {
    // Once, when the first scene is loaded (the window, its GL context and Dear ImGui exist).
    std::function<void(Engine&, SDL_Window*)> start;
    // Each SDL event of a frame, after Dear ImGui has seen it, before the engine's frame; true
    // when it was used up (the window does not act on it).
    std::function<bool(const SDL_Event&)> event;
    // Every frame in the engine's render stage, inside the Dear ImGui frame the window begins
    // and ends, after the 3D scene and the minimap are drawn: the widgets and screens.
    std::function<void(Engine&)> draw;
    // Before the window closes (the GL context still exists).
    std::function<void()> stop;
};

// The widget layer's hooks (app/desktop/DesktopUi.cpp).
DesktopUi makeDesktopUi();

} // namespace lh
