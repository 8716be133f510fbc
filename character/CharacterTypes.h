#pragma once

namespace lh {

void registerCharacterTypes();

} // namespace lh
