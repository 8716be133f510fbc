#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/render/Material.h"

namespace lh {

// The looks file, `assets/materials.json`: {"format": 1, "materials": {NAME: LOOK, ...}}, each
// look an object of
//   "mainTexture": a texture name (`textures/NAME.png` beside the file must exist),
//   "color": [r, g, b] or [r, g, b, a], each 0..1, multiplying the texture,
//   "tiling": texture repeats per unit (above 0), "worldUV": texture from the world's x and z,
//   "castsShadows" (default true), "guide" (see Material; default false).
// Anything else is refused: the whole file, with one message naming the file, the material and
// the field (RenderError).
std::map<std::string, Material> parseMaterialFile(std::string_view text, const std::string& file,
                                                  const std::string& texturesDir);

// Reads the file once at start and puts each look on its material of the process; a texture the
// game already set stays. No file: no looks. Throws RenderError.
void loadMaterialFile(const std::string& assetsDir);

} // namespace lh
