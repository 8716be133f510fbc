#include "platform/core/Random.h"

#include <random>

namespace lh {

namespace {

// mt19937's sequence is fixed by the standard; the distributions of <random> are not, so the
// floats are made here.
std::mt19937& generator() {
    static std::mt19937 g(Random::kDefaultSeed);
    return g;
}

} // namespace

void Random::seed(uint32_t s) {
    generator().seed(s);
}

float Random::value() {
    return float(generator()() >> 8) * (1.0f / 16777215.0f);
}

float Random::range(float lo, float hi) {
    if (!(hi > lo)) return lo;
    return lo + (hi - lo) * value();
}

Vec3 Random::onUnitSphere() {
    // Points drawn in the cube and kept inside the ball are uniform over its directions.
    for (;;) {
        Vec3 p{range(-1, 1), range(-1, 1), range(-1, 1)};
        float s = p.sqrMagnitude();
        if (s > 1e-4f && s <= 1) return p / std::sqrt(s);
    }
}

} // namespace lh
