#include "platform/vehicle_package/MinimapIcon.h"

#include "platform/vehicle_package/PackageCalls.h"

namespace lh {

void MinimapIcon::show(bool on) {
    setEnabled(on);
    recordPackageCall(on ? "minimap.show" : "minimap.hide", object().path());
}

void MinimapIcon::reflect(TypeBuilder<MinimapIcon>& b) {
    b.field("icon", &MinimapIcon::icon).field("rotateWithObject", &MinimapIcon::rotateWithObject);
    b.op("show", &MinimapIcon::show);
}

} // namespace lh
