#pragma once

#include <string_view>

#include "platform/core/Engine.h"

namespace lh {

// Records a call the game made into the vehicle package, for tests and the runner's dump.
inline void recordPackageCall(std::string_view call, std::string_view detail = {}) {
    if (Engine::exists()) Engine::current().services.record("vehicle", call, detail);
}

} // namespace lh
