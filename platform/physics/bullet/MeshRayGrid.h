#pragma once

// A flat grid over a triangle mesh's ground plan that hands a short ray the few triangles under
// it, for the wheel rays that Bullet's tree walk would otherwise spend most of their time in.
// The triangles go to Bullet's own ray-triangle test in the order its tree walk visits them, so
// every hit, tie and normal comes out as Bullet's would. Private to the physics server.

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace lh::physics {

class MeshRayGrid {
  public:
    // A grid for a mesh of one part with a quantized tree, or none (small or unusual meshes keep
    // Bullet's walk).
    static std::unique_ptr<MeshRayGrid> build(const btBvhTriangleMeshShape& shape,
                                              const std::vector<btVector3>& vertices,
                                              const std::vector<int>& indices);

    // Bullet's btCollisionWorld::rayTestSingle for this mesh on `object`. False, having done
    // nothing, when the ray crosses too many cells to be worth it.
    bool rayTest(const btTransform& rayFrom, const btTransform& rayTo,
                 const btCollisionObject& object,
                 btCollisionWorld::RayResultCallback& result) const;

  private:
    btScalar x0_ = 0, z0_ = 0, inv_ = 1; // grid origin and 1 / cell size, mesh frame
    int nx_ = 0, nz_ = 0;
    std::vector<uint32_t> start_; // per cell, into tris_; one past the end last
    std::vector<uint32_t> tris_;  // each cell's triangles in tree order
    std::vector<uint32_t> rank_;  // triangle -> place in tree order
    const btCollisionShape* shape_ = nullptr;
    const std::vector<btVector3>* vertices_ = nullptr;
    const std::vector<int>* indices_ = nullptr;
    mutable std::vector<uint32_t> merged_; // triangles of a ray over several cells
};

} // namespace lh::physics
