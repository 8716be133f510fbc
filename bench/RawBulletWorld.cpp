/*
 * Rebuilds a Bullet collision shape as an independent copy, choosing the concrete type from the
 * source's shape type. The recursion handles compounds, and whatever a copy only points to goes
 * into the caller's two lists.
 */
#include "bench/RawBulletWorld.h"

#include <cstdlib>

namespace lh::rawbullet {

// The caller owns the returned shape and must keep `parts` and `meshes` alive while it is used. A
// compound of two boxes adds two entries to `parts`; the compound itself is only returned.
std::unique_ptr<btCollisionShape> cloneShape(const btCollisionShape& s,
                                             std::vector<std::unique_ptr<btCollisionShape>>& parts,
                                             std::vector<std::unique_ptr<RawMesh>>& meshes) {
    std::unique_ptr<btCollisionShape> out;
    switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const auto& b = static_cast<const btBoxShape&>(s);
        out = std::make_unique<btBoxShape>(b.getHalfExtentsWithMargin());
        break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
        out = std::make_unique<btSphereShape>(static_cast<const btSphereShape&>(s).getRadius());
        break;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCapsuleShape&>(s);
        // Bullet's capsule height spans the cap centres: radius 0.5 and half height 1 give h = 2,
        // 3 overall.
        float r = c.getRadius(), h = 2 * c.getHalfHeight();
        if (c.getUpAxis() == 0)
            out = std::make_unique<btCapsuleShapeX>(r, h);
        else if (c.getUpAxis() == 2)
            out = std::make_unique<btCapsuleShapeZ>(r, h);
        else
            out = std::make_unique<btCapsuleShape>(r, h);
        break;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE: {
        const auto& h = static_cast<const btConvexHullShape&>(s);
        auto hull = std::make_unique<btConvexHullShape>();
        for (int i = 0; i < h.getNumPoints(); ++i)
            hull->addPoint(h.getUnscaledPoints()[i], false);
        hull->recalcLocalAabb();
        out = std::move(hull);
        break;
    }
    case COMPOUND_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCompoundShape&>(s);
        auto comp = std::make_unique<btCompoundShape>(false, 0);
        for (int i = 0; i < c.getNumChildShapes(); ++i) {
            // Compounds don't own their children, so `parts` does; nested children land before
            // their parent.
            parts.push_back(cloneShape(*c.getChildShape(i), parts, meshes));
            comp->addChildShape(c.getChildTransform(i), parts.back().get());
        }
        out = std::move(comp);
        break;
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
        const auto& m = static_cast<const btBvhTriangleMeshShape&>(s);
        auto mesh = std::make_unique<RawMesh>(*m.getMeshInterface());
        // The shape keeps this pointer; moving the unique_ptr afterwards leaves the mesh's address
        // unchanged.
        out = std::make_unique<btBvhTriangleMeshShape>(&mesh->array, true);
        meshes.push_back(std::move(mesh));
        break;
    }
    default:
        std::fprintf(stderr, "physics bench: shape type %d not copied\n", s.getShapeType());
        std::abort();
    }
    // Constructors set their own margin, so the source's is restored last; a box keeps its outer
    // size.
    out->setMargin(s.getMargin());
    return out;
}

} // namespace lh::rawbullet
