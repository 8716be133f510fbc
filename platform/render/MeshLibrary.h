#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/MeshData.h"

namespace lh {

// A mesh as the renderer keeps it: its triangles and the sphere around them.
struct MeshAsset {
    std::string name;
    MeshData data;
    Vec3 centre;      ///< of the bounding sphere, in mesh units
    float radius = 0; ///< of the bounding sphere, in mesh units
    // The same mesh with fewer facets, for where it is drawn small; itself when it has no
    // round parts to spare.
    const MeshAsset* coarse = nullptr;
};

// The meshes the scene names, each read once: a built-in shape or `meshes/NAME.mesh.json` in the
// assets folder. One that cannot be read is logged once and stands in as a box. Entries stay at
// their address for the library's life.
class MeshLibrary {
  public:
    explicit MeshLibrary(std::string assetsDir) : dir_(std::move(assetsDir)) {}

    const MeshAsset& get(std::string_view name);

  private:
    std::unique_ptr<MeshAsset> load(const std::string& name, bool coarse);

    std::string dir_;
    std::map<std::string, std::unique_ptr<MeshAsset>, std::less<>> meshes_;
    std::vector<std::unique_ptr<MeshAsset>> coarse_;
};

} // namespace lh
