#include "platform/render/MeshLibrary.h"

#include "platform/core/Log.h"

namespace lh {

const MeshAsset& MeshLibrary::get(std::string_view name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return *it->second;
    auto m = std::make_unique<MeshAsset>();
    m->name = std::string(name);
    if (std::optional<MeshData> shape = builtinMesh(name)) {
        m->data = std::move(*shape);
    } else {
        try {
            m->data = readMeshFile(dir_ + "/meshes/" + m->name + ".mesh.json");
        } catch (const MeshError& e) {
            Log::error(std::string("MeshRenderer: ") + e.what() + "; drawn as a box");
            m->data = *builtinMesh("box");
        }
    }
    m->centre = (m->data.boundsMin + m->data.boundsMax) * 0.5f;
    m->radius = (m->data.boundsMax - m->data.boundsMin).magnitude() * 0.5f;
    return *meshes_.emplace(m->name, std::move(m)).first->second;
}

} // namespace lh
