#include "input_hud/InputHudTypes.h"

#include "input_hud/ButtonVirtual.h"

namespace lh {

void registerInputHudTypes() {
    TypeRegistry::get().add<ButtonVirtual>("ButtonVirtual");
}

} // namespace lh
