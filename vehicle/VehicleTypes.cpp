/*
 * Enters the three vehicle component types into the shared type registry, each under a string
 * equal to its class name.
 */
#include "vehicle/VehicleTypes.h"

#include "vehicle/MeshColliderCorrect.h"
#include "vehicle/MotorcycleSuspensionScaler.h"
#include "vehicle/Vehicle.h"

namespace lh {

void registerVehicleTypes() {
    auto& r = TypeRegistry::get();
    r.add<Vehicle>("Vehicle");
    r.add<MeshColliderCorrect>("MeshColliderCorrect");
    r.add<MotorcycleSuspensionScaler>("MotorcycleSuspensionScaler");
}

} // namespace lh
