#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Plane.h"
#include "platform/math/Vec2.h"
#include "props/PartMesh.h"

namespace lh {

// An authoring tool: cuts the mesh of its own object by random planes into convex pieces, loose
// objects with colliders and bodies under a container, the kind a breakable prop is swapped for.
// Nothing in the game calls it; its two operations are called by name. Its planes come from the
// engine's random source, so one seed gives the same pieces.
class FractureTool : public Component {
  public:
    int Fractures = 2;                   ///< cutting passes; each cuts every piece in two
    float MinFracturedSize = 0.2f;       ///< m; pieces smaller on all three axes are removed
    Ref<SceneObject> NewFracturedObject; ///< the container of the last run's pieces

    // The cap of the cut being built: the first cut point of the submesh and its coordinate.
    bool edgeSet = false;
    Vec3 edgeVertex;
    Vec2 edgeUV;
    Plane edgePlane;

    // Cuts the own mesh into pieces under a new container "<name> Fractured", replacing the
    // previous run's; the own object is not changed.
    void DestroyMesh();
    // Removes the container's pieces whose mesh is smaller than MinFracturedSize on every axis.
    void DestroySmallFractures();

    // The cutting alone, without objects: the pieces of `source` after Fractures passes.
    std::vector<PartMesh> Fracture(const MeshData& source);
    // The part of `source` on the plane's positive side (`left`) or on the other, the plane
    // included, with the cut closed.
    PartMesh GenerateMesh(const PartMesh& source, const Plane& plane, bool left);
    // One segment of the cut: a fan triangle from the first cut point of the submesh, facing
    // `normal`.
    void AddEdge(int subMesh, PartMesh& partMesh, Vec3 normal, Vec3 vertex1, Vec3 vertex2, Vec2 uv1,
                 Vec2 uv2);

    // Whether a piece's mesh box is smaller than `minSize` on x, y and z (strictly).
    static bool isSmallFracture(const MeshData& mesh, float minSize);

    static void reflect(TypeBuilder<FractureTool>& b);
};

} // namespace lh
