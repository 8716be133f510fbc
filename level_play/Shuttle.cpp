#include "level_play/Shuttle.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace lh {

void Shuttle::update() {
    clock = std::fmod(clock + engine().time.deltaTime(), period);
    float t = clock / period;
    Vec3 up{0, lift, 0};
    // A third up, a third across, a third down.
    Vec3 p = t < 1 / 3.0f   ? lerp(from, from + up, t * 3)
             : t < 2 / 3.0f ? lerp(from + up, to + up, t * 3 - 1)
                            : lerp(to + up, to, t * 3 - 2);
    object().setLocalPosition(p);
}

} // namespace lh
