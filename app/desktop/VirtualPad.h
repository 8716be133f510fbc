#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/desktop/DesktopUi.h"

namespace lh {

// A game controller made inside SDL for tests of the window: plugged in, pulled out and worked
// by a timed list of actions, so that its events reach the game as a real pad's do. Runs when
// the environment variable LONGHAUL_TEST_PAD names the list, a JSON array of
//   {"at": 2, "plug": true}  {"at": 5, "plug": false}
//   {"at": 3, "button": "a", "down": true}  {"at": 3, "axis": "lefty", "value": -1}
// at unscaled seconds since the start.
class VirtualPad : public DesktopPart {
  public:
    // Null when the variable is unset; exits with one line (code 2) when the list is bad.
    static std::unique_ptr<VirtualPad> fromEnvironment();

    void beginFrame(Engine& e) override;
    void stop() override;

  private:
    struct Action {
        double at = 0;
        enum class Kind { Plug, Unplug, Button, Axis } kind = Kind::Plug;
        int index = 0; // SDL's button or axis
        float value = 0;
    };
    void read(const nlohmann::json& list, const std::string& path); // throws on a bad type
    void plug();
    void unplug();

    std::vector<Action> actions_;
    size_t next_ = 0;
    SDL_JoystickID id_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

} // namespace lh
