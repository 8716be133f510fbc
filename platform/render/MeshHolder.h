#pragma once

#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/render/MeshData.h"

namespace lh {

// The mesh an object holds as data, for code that reads or makes meshes (the renderer draws the
// MeshRenderer's mesh by name): a mesh asset by name, read on first use, or one made at run time.
class MeshHolder : public Component {
  public:
    std::string mesh; ///< mesh asset name: a built-in shape or meshes/NAME.mesh.json

    // The held mesh: the one set, or the asset read once. Throws MeshError when it cannot be read.
    const MeshData& sharedMesh();
    // Holds a mesh made at run time under `name`.
    void setSharedMesh(std::string name, MeshData data);

    static void reflect(TypeBuilder<MeshHolder>& b) { b.field<&MeshHolder::mesh>(); }

  private:
    std::optional<MeshData> data_;
    std::string dataName_; // the name data_ was read or set under
};

} // namespace lh
