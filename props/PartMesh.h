#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Bounds.h"
#include "platform/math/Vec2.h"
#include "platform/render/MeshData.h"

namespace lh {

class FractureTool;
class SceneObject;

// One piece of a mesh being cut, in the mesh's own coordinates: the triangles collected for it
// (each with three vertices of its own, none shared), then the finished arrays.
class PartMesh {
  public:
    std::vector<Vec3> _Verticies;
    std::vector<Vec3> _Normals;
    std::vector<std::vector<int>> _Triangles; ///< per submesh, three indices a triangle
    std::vector<Vec2> _UVs;

    std::vector<Vec3> Vertices;
    std::vector<Vec3> Normals;
    std::vector<Vec2> UV;
    std::vector<std::vector<int>> Triangles; ///< per submesh

    Ref<SceneObject> NewFracture;
    // Where the next cut is placed. It starts as the empty box at the origin, so a generated
    // piece's box always holds the origin of the mesh.
    lh::Bounds Bounds;

    // The piece that is the whole of `source` (one submesh).
    static PartMesh whole(const MeshData& source);

    // A triangle for `submesh` with its own three vertices. One with two corners at the same
    // point covers nothing and is left out: its edges would pair with nothing.
    void AddTriangle(int submesh, Vec3 vert1, Vec3 vert2, Vec3 vert3, Vec3 normal1, Vec3 normal2,
                     Vec3 normal3, Vec2 uv1, Vec2 uv2, Vec2 uv3);
    // The collected lists become the finished arrays.
    void FillArrays();
    // The piece's object under the tool's container, with renderer, mesh, collider and body.
    void MakeObject(FractureTool& tool);

    // The finished arrays as an engine mesh, the submeshes one after another.
    MeshData mesh() const;
};

} // namespace lh
