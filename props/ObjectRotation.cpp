#include "props/ObjectRotation.h"

#include "platform/core/Engine.h"

namespace lh {

void ObjectRotation::start() {
    Instance = this;
}

void ObjectRotation::update() {
    SceneObject& o = object();
    const float a = speed * engine().time.deltaTime();
    // Separate turns, each about the axis as the one before left it.
    if (x) o.setLocalRotation(o.localRotation() * Quat::angleAxis(a, Vec3::right()));
    if (y) o.setLocalRotation(o.localRotation() * Quat::angleAxis(a, Vec3::up()));
    if (z) o.setLocalRotation(o.localRotation() * Quat::angleAxis(a, Vec3::forward()));
}

} // namespace lh
