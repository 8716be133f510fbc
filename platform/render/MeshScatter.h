#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"
#include "platform/render/Material.h"

namespace lh {

// Scenery without scene objects: `count` copies of a mesh strewn over a rectangle around its
// object (x and z), each turned and sized by a hash of its index and `seed`, none within
// `clearWidth` of the object's z axis (the road). They have no colliders; only the window
// draws them.
class MeshScatter : public Component {
  public:
    std::string mesh; ///< mesh asset name
    MaterialRef material;
    int count = 100;
    Vec3 area{200, 0, 400}; ///< m: size of the rectangle in x and z
    float clearWidth = 20;  ///< m: the strip along z through the centre that stays empty
    float minScale = 0.8f;
    float maxScale = 1.3f;
    int seed = 1;

    // The pose of copy i in the object's space: position (y = 0) and turn about y in degrees.
    struct Copy {
        Vec3 position;
        float yaw = 0;
        float scale = 1;
    };
    Copy copy(int i) const;

    static void reflect(TypeBuilder<MeshScatter>& b) {
        b.field<&MeshScatter::mesh>()
            .field<&MeshScatter::material>()
            .field<&MeshScatter::count>()
            .range(0, 100000)
            .field<&MeshScatter::area>()
            .unit("m")
            .field<&MeshScatter::clearWidth>()
            .unit("m")
            .field<&MeshScatter::minScale>()
            .field<&MeshScatter::maxScale>()
            .field<&MeshScatter::seed>();
    }
};

} // namespace lh
