#include "tests/platform/core/Probe.h"

#include "app/GameTypes.h"

namespace lh::test {

void registerTestTypes() {
    registerAllTypes();
    auto& r = TypeRegistry::get();
    r.add<Probe>();
    r.add<EarlyProbe>();
    r.add<Singleton>();
    r.add<Holder>();
}

} // namespace lh::test
