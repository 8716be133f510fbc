/*
 * Enters the component classes for the HUD and its input in the one shared type registry, each
 * under a string spelled like its class.
 */
#include "input_hud/InputHudTypes.h"

#include "input_hud/ButtonShortcuts.h"
#include "input_hud/ButtonVirtual.h"
#include "input_hud/CutoutMask.h"
#include "input_hud/FPSCounter.h"
#include "input_hud/GameManagerAndUI.h"
#include "input_hud/HideUI.h"
#include "input_hud/JoystickVirtual.h"
#include "input_hud/MobileHUDAnimation.h"
#include "input_hud/PixelQualityScale.h"
#include "input_hud/Touchfield.h"
#include "input_hud/TovInputSystem.h"
#include "input_hud/UIMenssengerTrigger.h"

namespace lh {

// Registration is an explicit call, not a static initialiser, so these types are unknown to the
// registry until some code runs this function.
void registerInputHudTypes() {
    // The string does not follow the class: renaming the class leaves the registered name as it
    // was.
    TypeRegistry::get().add<ButtonVirtual>("ButtonVirtual");
    TypeRegistry::get().add<Touchfield>("Touchfield");
    TypeRegistry::get().add<JoystickVirtual>("JoystickVirtual");
    TypeRegistry::get().add<GameManagerAndUI>("GameManagerAndUI");
    TypeRegistry::get().add<TovInputSystem>("TovInputSystem");
    TypeRegistry::get().add<ButtonShortcuts>("ButtonShortcuts");
    TypeRegistry::get().add<MobileHUDAnimation>("MobileHUDAnimation");
    TypeRegistry::get().add<HideUI>("HideUI");
    TypeRegistry::get().add<PixelQualityScale>("PixelQualityScale");
    TypeRegistry::get().add<FPSCounter>("FPSCounter");
    TypeRegistry::get().add<UIMenssengerTrigger>("UIMenssengerTrigger");
    TypeRegistry::get().add<CutoutMask>("CutoutMask");
}

} // namespace lh
