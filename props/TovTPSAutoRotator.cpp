/*
 * Adds a small turn per update, scaled by frame time so the rate doesn't follow the frame rate.
 */
#include "props/TovTPSAutoRotator.h"

#include "platform/core/Engine.h"

namespace lh {

void TovTPSAutoRotator::update() {
    SceneObject& o = object();
    const Quat turn = Quat::euler(RotateAxis * (Speed * engine().time.deltaTime()));
    // Multiplied on the right, the turn is about the object's own axes; on the left, about the
    // world's.
    if (Space == RotationSpace::Self)
        o.setLocalRotation(o.localRotation() * turn);
    else
        o.setRotation(turn * o.rotation());
}

} // namespace lh
