#pragma once

#include "platform/physics/PhysicsTypes.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace lh::physics {

// Names of the 32 collision layers, as read from assets/layers.json:
//   { "layers": { "0": "Default", "8": "Terrain", ... } }
// Unnamed layers have an empty name and can only be used by number.
class LayerTable {
  public:
    // Only layer 0 "Default" named.
    LayerTable();

    // Throws PhysicsError for malformed text, a number outside 0..31, a duplicate name or a
    // table without layer 0 "Default".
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

  private:
    std::array<std::string, kLayerCount> names_;
};

} // namespace lh::physics
