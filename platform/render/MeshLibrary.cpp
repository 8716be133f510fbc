/*
 * Loads each named mesh on its first get(), in a full and a coarse version with their bounding
 * spheres, and answers later calls from the map. The coarse version is kept only when it has fewer
 * triangles.
 */
#include "platform/render/MeshLibrary.h"

#include "platform/core/Log.h"

namespace lh {

std::unique_ptr<MeshAsset> MeshLibrary::load(const std::string& name, bool coarse) {
    auto m = std::make_unique<MeshAsset>();
    m->name = name;
    if (std::optional<MeshData> shape = builtinMesh(name, coarse)) {
        m->data = std::move(*shape);
    } else {
        try {
            m->data = readMeshFile(dir_ + "/meshes/" + name + ".mesh.json", coarse);
        } catch (const MeshError& e) {
            // get() loads twice, so only the full pass reports the failure.
            if (!coarse) Log::error(std::string("MeshRenderer: ") + e.what() + "; drawn as a box");
            m->data = *builtinMesh("box");
        }
    }
    m->centre = (m->data.boundsMin + m->data.boundsMax) * 0.5f;
    m->radius = (m->data.boundsMax - m->data.boundsMin).magnitude() * 0.5f;
    return m;
}

const MeshAsset& MeshLibrary::get(std::string_view name) {
    auto it = meshes_.find(name);
    if (it != meshes_.end()) return *it->second;
    std::unique_ptr<MeshAsset> m = load(std::string(name), false);
    std::unique_ptr<MeshAsset> c = load(m->name, true);
    // A box or a file's triangle list has equal counts both times, so the mesh serves as its own
    // coarse version.
    if (c->data.indices.size() < m->data.indices.size()) {
        c->name += " (coarse)";
        c->coarse = c.get();
        m->coarse = c.get();
        coarse_.push_back(std::move(c));
    } else {
        m->coarse = m.get();
    }
    return *meshes_.emplace(m->name, std::move(m)).first->second;
}

} // namespace lh
