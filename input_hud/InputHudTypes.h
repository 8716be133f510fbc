#pragma once

namespace lh {

void registerInputHudTypes();

} // namespace lh
