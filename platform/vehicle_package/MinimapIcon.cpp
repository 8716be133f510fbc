/*
 * Showing or hiding the icon sets the component's enabled flag and records the call with the path
 * of its object.
 */
#include "platform/vehicle_package/MinimapIcon.h"

#include "platform/vehicle_package/PackageCalls.h"

namespace lh {

void MinimapIcon::show(bool on) {
    setEnabled(on);
    recordPackageCall(on ? "minimap.show" : "minimap.hide", object().path());
}

void MinimapIcon::reflect(TypeBuilder<MinimapIcon>& b) {
    b.field<&MinimapIcon::icon>().field<&MinimapIcon::rotateWithObject>();
    b.op<&MinimapIcon::show>();
}

} // namespace lh
