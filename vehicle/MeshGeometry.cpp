#include "vehicle/MeshGeometry.h"

#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"

namespace lh {

void meshGeometry(const SceneObject& o, std::vector<Vec3>& vertices, std::vector<int>& triangles) {
    vertices.clear();
    triangles.clear();
    if (!o.getComponent<MeshRenderer>()) return;
    // A 1 m cube until mesh files can be read outside the renderer.
    for (int i = 0; i < 8; ++i)
        vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
}

} // namespace lh
