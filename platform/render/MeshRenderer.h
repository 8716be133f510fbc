#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace lh {

// Draws a mesh with a material. Objects that name the same material share its look, so a texture
// put on it shows on all of them (the showroom truck and the truck in play).
class MeshRenderer : public Component {
  public:
    std::string mesh; ///< mesh asset name
    MaterialRef material;

    static void reflect(TypeBuilder<MeshRenderer>& b) {
        b.field<&MeshRenderer::mesh>().field<&MeshRenderer::material>();
    }
};

} // namespace lh
