#include "platform/render/MeshScatter.h"

#include <cstdint>

namespace lh {

namespace {

// A repeatable number in [0, 1) for (index, salt, seed).
float unit(uint32_t i, uint32_t salt, uint32_t seed) {
    uint32_t h = i * 0x9E3779B1u ^ (salt * 0x85EBCA77u) ^ (seed * 0xC2B2AE3Du);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return float(h & 0xFFFFFF) / float(0x1000000);
}

} // namespace

MeshScatter::Copy MeshScatter::copy(int i) const {
    uint32_t n = uint32_t(i), s = uint32_t(seed);
    Copy c;
    // Across the free width on either side of the strip, then along z.
    float side = (area.x - clearWidth) * 0.5f;
    float across = clearWidth * 0.5f + unit(n, 1, s) * (side > 0 ? side : 0);
    c.position.x = unit(n, 2, s) < 0.5f ? -across : across;
    c.position.z = (unit(n, 3, s) - 0.5f) * area.z;
    c.yaw = unit(n, 4, s) * 360;
    c.scale = minScale + (maxScale - minScale) * unit(n, 5, s);
    return c;
}

} // namespace lh
