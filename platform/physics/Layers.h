#pragma once

#include "platform/physics/PhysicsTypes.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace lh::physics {

// Names of the 32 collision layers and which pairs never collide, as read from
// assets/layers.json:
//   { "layers": { "0": "Default", "8": "Terrain", ... }, "ignore": [["Terrain", "Water"]] }
// Unnamed layers have an empty name and can only be used by number. Queries see every layer
// their mask names; "ignore" only keeps bodies apart.
class LayerTable {
  public:
    // Only layer 0 "Default" named.
    LayerTable();

    // Throws PhysicsError for malformed text, a number outside 0..31, a duplicate name, a
    // table without layer 0 "Default" or an "ignore" entry that is not a pair of known names.
    static LayerTable fromJson(std::string_view text);
    static LayerTable load(const std::string& path);
    // The game's table, read from the assets folder.
    static LayerTable loadDefault();

    // -1 when no layer has that name.
    int find(std::string_view name) const;
    // Throws PhysicsError naming the layer when unknown.
    int layer(std::string_view name) const;
    const std::string& name(int layer) const;
    // Mask with a bit for each named layer; an unknown name throws PhysicsError naming it.
    uint32_t maskFromNames(std::initializer_list<std::string_view> names) const;
    const CollisionMatrix& collisions() const { return collisions_; }

  private:
    std::array<std::string, kLayerCount> names_;
    CollisionMatrix collisions_;
};

} // namespace lh::physics
