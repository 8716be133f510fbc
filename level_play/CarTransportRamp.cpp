#include "level_play/CarTransportRamp.h"

#include "platform/core/Engine.h"
#include "platform/math/Quat.h"

namespace lh {

void CarTransportRamp::update() {
    SceneObject& loaded = *car;
    bool playing = animator->state == state;
    if (loaded.activeSelf() != playing) loaded.setActive(playing);
    if (!playing) return;
    // Up the ramp over the first half, then along the deck, easing in and out.
    float t = clamp01(animator->stateTime / seconds);
    t = t * t * (3 - 2 * t);
    Vec3 p = t < 0.5f ? lerp(rampFoot, rampTop, t * 2) : lerp(rampTop, deck, t * 2 - 1);
    loaded.setLocalPosition(p);
    Vec3 slope = t < 0.5f ? rampTop - rampFoot : deck - rampTop;
    loaded.setLocalRotation(Quat::lookRotation(slope));
}

} // namespace lh
