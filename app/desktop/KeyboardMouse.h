#pragma once

#include <string_view>
#include <vector>

#include "app/desktop/DesktopUi.h"
#include "platform/math/Vec3.h"

namespace lh {

// The keyboard and the mouse as the game's input: keys by name, mouse buttons, motion, wheel
// and position into Input; the left button as a pointer on the widgets (Engine::pointerAt), or
// as a finger on the on-screen controls of a touch layout. Holds the pointer in the window while
// the camera asks for it and the game is being played.
class KeyboardMouse : public DesktopPart {
  public:
    void start(const DesktopContext& c) override;
    bool event(const SDL_Event& e) override;
    void beginFrame(Engine& e) override;
    void stop() override;

  private:
    // A point of the window in the render server's screen pixels (the drawable may be larger
    // than the window on a high-density display).
    Vec3 toScreen(float x, float y) const;
    bool wantsLock(Engine& e) const;

    Engine* engine_ = nullptr;
    SDL_Window* window_ = nullptr;
    bool held_ = false;     // the left button is down over the game
    bool touching_ = false; // ... and acts as a finger
    bool mobile_ = false;   // the scene shows on-screen controls for touch
    bool locked_ = false;
    std::vector<std::string_view> keysDown_; // names from the key table, which lives on
};

} // namespace lh
