#include "input_hud/InputHudTypes.h"

#include "input_hud/ButtonShortcuts.h"
#include "input_hud/ButtonVirtual.h"
#include "input_hud/GameManagerAndUI.h"
#include "input_hud/JoystickVirtual.h"
#include "input_hud/Touchfield.h"
#include "input_hud/TovInputSystem.h"

namespace lh {

void registerInputHudTypes() {
    TypeRegistry::get().add<ButtonVirtual>("ButtonVirtual");
    TypeRegistry::get().add<Touchfield>("Touchfield");
    TypeRegistry::get().add<JoystickVirtual>("JoystickVirtual");
    TypeRegistry::get().add<GameManagerAndUI>("GameManagerAndUI");
    TypeRegistry::get().add<TovInputSystem>("TovInputSystem");
    TypeRegistry::get().add<ButtonShortcuts>("ButtonShortcuts");
}

} // namespace lh
