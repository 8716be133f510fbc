#pragma once

namespace lh {

void registerPropsTypes();

} // namespace lh
