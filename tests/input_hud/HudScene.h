#pragma once

#include <string>

#include "character/ThirdPersonController.h"
#include "input_hud/ButtonVirtual.h"
#include "input_hud/GameManagerAndUI.h"
#include "input_hud/JoystickVirtual.h"
#include "input_hud/Touchfield.h"
#include "input_hud/TovInput.h"
#include "input_hud/TovInputSystem.h"
#include "platform/input/Input.h"
#include "platform/ui/WidgetRect.h"
#include "platform/ui/WidgetServer.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {

// The kit's HUD template in a tiny scene, with a character whose hooks stay off so the test
// sets the flags the input system reads.
class HudScene : public SceneFixture {
  protected:
    void loadHud(bool mobile) {
        loadFile(std::string(LONGHAUL_FIXTURES_DIR) + "/input_hud/" +
                 (mobile ? "Mobile.json" : "Desktop.json"));
    }
    Input& input() { return *engine->servers().input; }
    ThirdPersonController& player() { return comp<ThirdPersonController>("Player"); }
    // An on-screen control by its name, on whichever panel of the template holds it.
    static std::string pathOf(const std::string& name) {
        for (const char* n :
             {"LeftButton", "RightButton", "ForwardButton", "BackButton", "BrakeButton"})
            if (name == n) return "Hud/MobileUI/Driving/" + name;
        if (name == "Touch") return "Hud/MobileUI/Touch";
        return "Hud/MobileUI/Walking/" + name;
    }
    ButtonVirtual& button(const std::string& name) { return comp<ButtonVirtual>(pathOf(name)); }
    TovInputSystem& system() { return comp<TovInputSystem>("Hud"); }
};

} // namespace lh::test
