#pragma once

#include <cstdint>

namespace lh {

// A set of collision layers, one bit per layer. Scene files spell it as a number or as a list of
// layer names; the names come from the game's layer table.
struct LayerMask {
    uint32_t bits = 0;

    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};

} // namespace lh
