/*
 * Registers the program's own types first, then the test components under the names used in scene
 * JSON.
 */
#include "tests/platform/core/Probe.h"

#include "app/GameTypes.h"

namespace lh::test {

void registerTestTypes() {
    registerAllTypes();
    auto& r = TypeRegistry::get();
    r.add<Probe>("Probe");
    r.add<EarlyProbe>("EarlyProbe");
    r.add<Singleton>("Singleton");
    r.add<Holder>("Holder");
    r.add<Gauge>("Gauge");
    r.add<Dial>("Dial");
}

} // namespace lh::test
