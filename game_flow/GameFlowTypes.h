#pragma once

namespace lh {

void registerGameFlowTypes();

} // namespace lh
