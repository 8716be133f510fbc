#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/math/Color.h"

namespace lh {

// A surface look shared by every object that uses it. Materials are assets of the process, by
// name: a texture assigned in one scene is still on the material after the next scene loads.
struct Material {
    std::string name;
    std::string mainTexture; ///< texture name (`assets/textures/NAME.png`); empty: none
    // How it looks in the window (`assets/materials.json`); headless runs never read these.
    Color color;          ///< multiplies the texture
    float tiling = 1;     ///< texture repeats per unit of its coordinates
    bool worldUV = false; ///< texture coordinates from the world's x and z (ground, roads)
    bool castsShadows = true;
    // A guide mark floating over the way (the arrows): never drawn between the camera and what
    // it follows, where it would hide the truck.
    bool guide = false;
};

class Materials {
  public:
    // The material of that name, created (without a texture) the first time it is asked for.
    static Material& get(std::string_view name);
    static const std::map<std::string, Material, std::less<>>& all();
};

// A component field naming a material; scene files and dumps spell it as the name (or null).
struct MaterialRef {
    std::string name;

    Material* get() const { return name.empty() ? nullptr : &Materials::get(name); }
};

} // namespace lh
