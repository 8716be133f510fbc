#include "props/ShootTargetMovement.h"

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace lh {

namespace {
constexpr float kProbe = 0.5f; ///< m, the probes' height and reach
} // namespace

void ShootTargetMovement::start() {
    // The queries' default: every layer but the one that opts out of them.
    probeMask_ = Physics::kAllLayers;
    if (int ignore = Physics::nameToLayer("Ignore Raycast"); ignore >= 0)
        probeMask_ &= ~(1u << ignore);
}

void ShootTargetMovement::update() {
    SceneObject& o = object();
    const Vec3 from = o.position() + o.up() * kProbe;
    const Vec3 right = o.right();
    RaycastHit hit;
    if (Physics::raycast(from, right, kProbe, probeMask_, hit)) rightmovement = false;
    if (Physics::raycast(from, -right, kProbe, probeMask_, hit)) rightmovement = true;
    const float step = Speed * engine().time.deltaTime();
    // Along its own x axis, as a translation in its own space.
    o.setPosition(o.position() + right * (rightmovement ? step : -step));
}

} // namespace lh
