#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

#include "platform/physics/PhysicsServer.h"
#include "platform/physics/bullet/MeshRayGrid.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

namespace lh::physics::test {
namespace {

// Rolling ground with long thin strips (a road's) and an upright wall, 120 triangles or more.
ColliderDesc hillyMesh() {
    std::vector<Vec3> v;
    std::vector<uint32_t> idx;
    const int n = 9;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            float fx = float(x) * 4.3f - 20, fz = float(z) * 3.7f - 15;
            v.push_back({fx + 0.3f * float(z), std::sin(fx * 0.3f) * std::cos(fz * 0.2f), fz});
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            uint32_t a = uint32_t(z * (n + 1) + x), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    // A diagonal strip of long triangles and a wall across it.
    uint32_t s = uint32_t(v.size());
    for (int i = 0; i <= 8; ++i) {
        float t = float(i) * 6;
        v.push_back({-20 + t, 1.5f, -20 + t * 0.8f});
        v.push_back({-17 + t, 1.5f, -22 + t * 0.8f});
    }
    for (uint32_t i = 0; i < 8; ++i)
        idx.insert(idx.end(), {s + 2 * i, s + 2 * i + 2, s + 2 * i + 1, s + 2 * i + 1,
                               s + 2 * i + 2, s + 2 * i + 3});
    uint32_t w = uint32_t(v.size());
    v.insert(v.end(), {{5, -2, -10}, {5, -2, 10}, {5, 4, -10}, {5, 4, 10}});
    idx.insert(idx.end(), {w, w + 1, w + 2, w + 1, w + 3, w + 2});
    return ColliderDesc::triangleMesh(v, idx);
}

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The nearest hit with its triangle, as a wheel's ray query keeps it.
struct Nearest : btCollisionWorld::RayResultCallback {
    btVector3 normal;
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = r.m_hitNormalLocal;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return r.m_hitFraction;
    }
};

// Short rays over a mesh (the wheels' kind) find through the grid what Bullet's own tree walk
// finds, to the bit and the triangle, with the mesh placed plainly and turned. Rays through the
// corners and along the edges test the ties between triangles, which go the walk's way.
TEST(PhysicsMeshRays, ShortRaysHitAsBulletsTreeWalkDoes) {
    ColliderDesc mesh = hillyMesh();
    std::vector<btVector3> vertices;
    for (Vec3 p : mesh.points)
        vertices.emplace_back(p.x, p.y, p.z);
    std::vector<int> indices(mesh.indices.begin(), mesh.indices.end());
    btIndexedMesh m;
    m.m_numTriangles = int(indices.size() / 3);
    m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
    m.m_triangleIndexStride = 3 * sizeof(int);
    m.m_numVertices = int(vertices.size());
    m.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
    m.m_vertexStride = sizeof(btVector3);
    btTriangleIndexVertexArray data;
    data.addIndexedMesh(m, PHY_INTEGER);
    btBvhTriangleMeshShape shape(&data, true);
    std::unique_ptr<MeshRayGrid> grid = MeshRayGrid::build(shape, vertices, indices);
    ASSERT_TRUE(grid);

    std::vector<std::pair<btVector3, btVector3>> rays; // from, to
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> across(-25, 25), tilt(-0.3f, 0.3f), len(0.5f, 3);
    for (int i = 0; i < 3000; ++i) {
        btVector3 from(across(rng), 2, across(rng));
        rays.push_back({from, from + btVector3(tilt(rng), -1, tilt(rng)).normalized() * len(rng)});
    }
    for (const btVector3& p : vertices) { // through the corners, straight down and leaning
        rays.push_back({p + btVector3(0, 2, 0), p - btVector3(0, 2, 0)});
        rays.push_back({p + btVector3(0.5f, 2, 0.2f), p - btVector3(0.5f, 2, 0.2f)});
    }
    for (int i = 0; i < 9; ++i) { // up into the strip, sideways into the wall
        btVector3 under(-18 + float(i) * 6, 0, -20.5f + float(i) * 4.8f);
        rays.push_back({under, under + btVector3(0, 3, 0)});
        btVector3 beside(4, float(i) * 0.5f - 1, float(i) * 2 - 8);
        rays.push_back({beside, beside + btVector3(2, 0, 0.2f)});
    }

    for (const btTransform& place :
         {btTransform::getIdentity(),
          btTransform(btQuaternion(btVector3(0.2f, 1, 0.1f).normalized(), 0.7f),
                      btVector3(3.5f, -1, 2.25f))}) {
        btCollisionObject object;
        object.setCollisionShape(&shape);
        object.setWorldTransform(place);
        int hits = 0, declined = 0;
        for (size_t i = 0; i < rays.size(); ++i) {
            SCOPED_TRACE(i);
            btTransform from(btQuaternion::getIdentity(), rays[i].first);
            btTransform to(btQuaternion::getIdentity(), rays[i].second);
            Nearest walk, cells;
            btCollisionWorld::rayTestSingle(from, to, &object, &shape, place, walk);
            if (!grid->rayTest(from, to, object, cells)) { // a long one keeps Bullet's walk
                ++declined;
                continue;
            }
            ASSERT_EQ(walk.triangle, cells.triangle);
            if (walk.triangle < 0) continue;
            ++hits;
            EXPECT_TRUE(sameBits(walk.m_closestHitFraction, cells.m_closestHitFraction));
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(sameBits(walk.normal[k], cells.normal[k]));
        }
        EXPECT_GT(hits, 400);
        EXPECT_LT(declined, int(rays.size()) / 5);
    }
}

} // namespace
} // namespace lh::physics::test
