/*
 * Resolves a mesh name to triangles on first use, trying built-in shapes before files, and keeps
 * the result until `mesh` names something else.
 */
#include "platform/render/MeshHolder.h"

#include "platform/core/Engine.h"

namespace lh {

const MeshData& MeshHolder::sharedMesh() {
    if (data_ && dataName_ == mesh) return *data_;
    std::optional<MeshData> shape = builtinMesh(mesh);
    if (!shape) {
        std::string dir = Engine::exists() ? Engine::current().library().assetsDir() : ".";
        shape = readMeshFile(dir + "/meshes/" + mesh + ".mesh.json");
    }
    data_ = std::move(shape);
    dataName_ = mesh;
    return *data_;
}

void MeshHolder::setSharedMesh(std::string name, MeshData data) {
    mesh = std::move(name);
    data_ = std::move(data);
    // Matching names make sharedMesh() return this data instead of loading.
    dataName_ = mesh;
}

} // namespace lh
