#pragma once

namespace lh {

void registerVehicleTypes();

} // namespace lh
