#pragma once

// The game's layer names as the scene layer reads them (for layer-mask fields). Internal to the
// platform layer.

#include <string>
#include <string_view>

namespace lh {

// -1 when the assets folder's layer table names no such layer (or has none).
int layerNamed(const std::string& assetsDir, std::string_view name);
// Empty for an unnamed layer.
std::string layerName(const std::string& assetsDir, int layer);

} // namespace lh
