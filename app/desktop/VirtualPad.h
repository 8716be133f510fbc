#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "app/desktop/DesktopUi.h"

namespace lh {

// A game controller made inside SDL for tests of the window: plugged in, pulled out and worked
// by a program beside the game, so that its events reach the game as a real pad's do. Runs when
// the environment variable LONGHAUL_TEST_PAD names a file; each line appended to it is one
// action, one a frame, in order:
//   {"plug": true}  {"plug": false}  {"button": "a", "down": true}  {"axis": "lefty", "value": -1}
class VirtualPad : public DesktopPart {
  public:
    // Null when the variable is unset.
    static std::unique_ptr<VirtualPad> fromEnvironment();

    void beginFrame(Engine& e) override;
    void stop() override;

  private:
    // Exits with one line (code 2) on a bad action.
    void apply(const nlohmann::json& action);
    void plug();
    void unplug();

    std::string path_;
    std::uintmax_t read_ = 0; // bytes of the file done
    SDL_JoystickID id_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

} // namespace lh
