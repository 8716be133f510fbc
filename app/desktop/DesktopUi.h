#pragma once

#include <SDL.h>
#include <memory>
#include <vector>

namespace lh {

class Engine;
class GlRender;

// What the window hands its parts once the first scene is loaded.
struct DesktopContext {
    Engine& engine;
    SDL_Window* window;
    GlRender& render;
};

// One piece of the window's front-end (the widget painter, the devices, the settings screens,
// ...). Every hook is optional; parts see them in the order they were added.
class DesktopPart {
  public:
    virtual ~DesktopPart() = default;
    // Once, when the first scene is loaded (the window, its GL context and Dear ImGui exist).
    virtual void start(const DesktopContext&) {}
    // Each SDL event of a frame, after Dear ImGui has seen it, before the engine's frame; true
    // when it was used up (later parts and the window do not see it).
    virtual bool event(const SDL_Event&) { return false; }
    // After the frame's events, inside its Dear ImGui frame, before the engine's frame.
    virtual void beginFrame(Engine&) {}
    // Every frame in the engine's render stage, after the 3D scene and the minimap are drawn:
    // the widgets and screens.
    virtual void draw(Engine&) {}
    // Before the window closes (the GL context still exists).
    virtual void stop() {}
};

// The window's parts, in the order they see events and draw.
struct DesktopUi {
    std::vector<std::unique_ptr<DesktopPart>> parts;

    void start(const DesktopContext& c) {
        for (auto& p : parts)
            p->start(c);
    }
    bool event(const SDL_Event& e) {
        for (auto& p : parts)
            if (p->event(e)) return true;
        return false;
    }
    void beginFrame(Engine& e) {
        for (auto& p : parts)
            p->beginFrame(e);
    }
    void draw(Engine& e) {
        for (auto& p : parts)
            p->draw(e);
    }
    void stop() {
        for (auto& p : parts)
            p->stop();
    }
};

// The window's parts (app/desktop/DesktopUi.cpp).
DesktopUi makeDesktopUi();

} // namespace lh
