#pragma once

#include <cstdint>

#include "platform/math/Vec3.h"

namespace lh {

// The engine's random source: one generator for the program, started from a fixed seed so that
// a run repeats; seed() starts it again. Its draws are the same on every machine.
class Random {
  public:
    static constexpr uint32_t kDefaultSeed = 20261226u;

    static void seed(uint32_t s);
    static float value();                   // uniform in [0, 1]
    static float range(float lo, float hi); // uniform in [lo, hi]; lo when hi <= lo
    static Vec3 onUnitSphere();             // uniform over the directions
};

} // namespace lh
