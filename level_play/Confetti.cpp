/*
 * Works out each child's pose afresh every frame from its index and the clock, so no state is kept
 * per scrap.
 */
#include "level_play/Confetti.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/math/Quat.h"

namespace lh {

namespace {

// A number in [0, 1) from a scrap's index and a salt.
float scatter(size_t i, uint32_t salt) {
    uint32_t h = uint32_t(i) * 2654435761u ^ salt * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    // 24 bits fit a float exactly, so the result cannot round up to 1.
    return float(h & 0xffffff) / float(0x1000000);
}

} // namespace

void Confetti::update() {
    clock += engine().time.deltaTime();
    const auto& scraps = object().children();
    for (size_t i = 0; i < scraps.size(); ++i) {
        float x = (scatter(i, 1) - 0.5f) * area.x, z = (scatter(i, 2) - 0.5f) * area.z;
        float speed = fallSpeed * (0.7f + 0.6f * scatter(i, 3));
        // With area.y 8, a start offset of 6 and 3 m fallen make 9, which wraps to 1 m below the
        // top.
        float fallen = std::fmod(scatter(i, 4) * area.y + clock * speed, area.y);
        float phase = scatter(i, 5) * 6.2832f + clock * 2.5f;
        Vec3 p{x + std::sin(phase) * sway, area.y * 0.5f - fallen, z + std::cos(phase) * sway};
        scraps[i]->setLocalPosition(p);
        scraps[i]->setLocalRotation(
            Quat::euler(clock * spin + 360 * scatter(i, 6), clock * spin * 0.7f, 45));
    }
}

} // namespace lh
