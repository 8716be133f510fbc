#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace lh::physics {

// Thrown for a bad argument. field() names what was wrong ("mass", "halfExtents.y", "layer
// \"Foo\"", "body" for a stale handle) so the scene layer can report it against its object.
class PhysicsError : public std::invalid_argument {
  public:
    PhysicsError(std::string field, const std::string& what)
        : std::invalid_argument(field + ": " + what), field_(std::move(field)) {}
    const std::string& field() const { return field_; }

  private:
    std::string field_;
};

// Opaque generation-checked handle. Index 0 is null; a handle whose object was destroyed is
// detected because the slot's generation moved on.
template <class Tag> struct Id {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool isNull() const { return index == 0; }
    constexpr explicit operator bool() const { return index != 0; }
    constexpr bool operator==(const Id&) const = default;
};

using WorldId = Id<struct WorldTag>;
using BodyId = Id<struct BodyTag>;
using ColliderId = Id<struct ColliderTag>;
using WheelId = Id<struct WheelTag>;
using JointId = Id<struct JointTag>;

struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 transformPoint(Vec3 local) const { return position + rotation * local; }
    Pose operator*(const Pose& local) const {
        return {transformPoint(local.position), (rotation * local.rotation).normalized()};
    }
};

// One flag per world axis.
struct Axes {
    bool x = false, y = false, z = false;
    static constexpr Axes all() { return {true, true, true}; }
    constexpr bool any() const { return x || y || z; }
    constexpr bool operator==(const Axes&) const = default;
};

constexpr int kLayerCount = 32;
constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t layerBit(int layer) {
    return 1u << uint32_t(layer);
}

// Which layers collide with which; symmetric, everything collides by default.
class CollisionMatrix {
  public:
    CollisionMatrix() { rows_.fill(kAllLayers); }
    void set(int a, int b, bool collide) {
        check(a);
        check(b);
        if (collide) {
            rows_[a] |= layerBit(b);
            rows_[b] |= layerBit(a);
        } else {
            rows_[a] &= ~layerBit(b);
            rows_[b] &= ~layerBit(a);
        }
    }
    bool collides(int a, int b) const { return (row(a) & layerBit(b)) != 0; }
    // Mask of the layers that `layer` collides with.
    uint32_t row(int layer) const {
        check(layer);
        return rows_[layer];
    }
    bool operator==(const CollisionMatrix&) const = default;

  private:
    static void check(int layer) {
        if (layer < 0 || layer >= kLayerCount)
            throw PhysicsError("layer", "must be in 0..31, got " + std::to_string(layer));
    }
    std::array<uint32_t, kLayerCount> rows_;
};

} // namespace lh::physics
