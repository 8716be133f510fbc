#include "platform/PlatformTypes.h"

#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

namespace lh {

void registerPlatformTypes() {
    auto& r = TypeRegistry::get();
    r.add<Canvas>();
    r.add<EventSystem>();
    r.add<Text>();
    r.add<Image>();
    r.add<Button>();
    r.add<Slider>();
}

} // namespace lh
