#pragma once

namespace lh {

void registerLevelPlayTypes();

} // namespace lh
