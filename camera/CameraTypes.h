#pragma once

namespace lh {

void registerCameraTypes();

} // namespace lh
