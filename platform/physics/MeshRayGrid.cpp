#include "platform/physics/bullet/MeshRayGrid.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace lh::physics {

namespace {

// Meshes smaller than this keep Bullet's walk: it is cheap there.
constexpr size_t kMinTriangles = 32;
// A ray over more cells than this is a long one (a camera's): Bullet's walk suits it better.
constexpr int kMaxCells = 4;
// Margin round each triangle and each ray, m. Bullet's triangle test accepts points a tiny
// relative distance outside a triangle's edges, and the point on a ray carries rounding.
constexpr btScalar kPad = 0.01f;
constexpr btScalar kRelativePad = 1e-3f;
// Cells across a triangle of mean size: long thin ones (a road's) cover few of theirs.
constexpr double kCellsAcross = 4;

// The x extent of the triangle p (ground plan: x, z) within the band z0..z1; false when it
// misses the band.
bool bandExtent(const double (&p)[3][2], double z0, double z1, double& x0, double& x1) {
    x0 = 1e300;
    x1 = -1e300;
    for (int e = 0; e < 3; ++e) {
        const double* a = p[e];
        const double* b = p[(e + 1) % 3];
        if (a[1] >= z0 && a[1] <= z1) {
            x0 = std::min(x0, a[0]);
            x1 = std::max(x1, a[0]);
        }
        for (double z : {z0, z1})
            if ((a[1] - z) * (b[1] - z) < 0) {
                double x = a[0] + (b[0] - a[0]) * (z - a[1]) / (b[1] - a[1]);
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
    }
    return x0 <= x1;
}

// Bullet's bridge from its triangle test to a ray result (btCollisionWorld::rayTestSingle).
struct Bridge final : btTriangleRaycastCallback {
    btCollisionWorld::RayResultCallback& result;
    const btCollisionObject& object;
    Bridge(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& r,
           const btCollisionObject& o)
        : btTriangleRaycastCallback(from, to, r.m_flags), result(r), object(o) {}
    btScalar reportHit(const btVector3& normalLocal, btScalar fraction, int part,
                       int triangle) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = part;
        info.m_triangleIndex = triangle;
        btVector3 normal = object.getWorldTransform().getBasis() * normalLocal;
        btCollisionWorld::LocalRayResult r(&object, &info, normal, fraction);
        return result.addSingleResult(r, true);
    }
};

} // namespace

std::unique_ptr<MeshRayGrid> MeshRayGrid::build(const btBvhTriangleMeshShape& shape,
                                                const std::vector<btVector3>& vertices,
                                                const std::vector<int>& indices) {
    const size_t count = indices.size() / 3;
    auto* bvh = const_cast<btBvhTriangleMeshShape&>(shape).getOptimizedBvh();
    if (count < kMinTriangles || !bvh || !bvh->isQuantized()) return nullptr;
    if (shape.getMeshInterface()->getScaling() != btVector3(1, 1, 1)) return nullptr;

    // Bullet's walk visits the leaves in the order of its node array, whose binary tree has
    // one node fewer than twice the triangles (the array holds one spare at its end).
    auto grid = std::unique_ptr<MeshRayGrid>(new MeshRayGrid);
    std::vector<uint32_t> order;
    order.reserve(count);
    grid->rank_.assign(count, uint32_t(count));
    const auto& nodes = bvh->getQuantizedNodeArray();
    const int used = int(2 * count - 1);
    if (nodes.size() < used) return nullptr;
    for (int i = 0; i < used; ++i) {
        const btQuantizedBvhNode& n = nodes[i];
        if (!n.isLeafNode()) continue;
        size_t t = size_t(n.getTriangleIndex());
        if (n.getPartId() != 0 || t >= count || grid->rank_[t] != count) return nullptr;
        grid->rank_[t] = uint32_t(order.size());
        order.push_back(uint32_t(t));
    }
    if (order.size() != count) return nullptr;

    // Padded plans of the triangles, and the cell size from their mean size.
    std::vector<double> box(count * 4), pads(count);
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300}, extent = 0;
    for (size_t t = 0; t < count; ++t) {
        double mn[2] = {1e300, 1e300}, mx[2] = {-1e300, -1e300};
        for (int k = 0; k < 3; ++k) {
            const btVector3& v = vertices[size_t(indices[t * 3 + k])];
            mn[0] = std::min(mn[0], double(v.x()));
            mx[0] = std::max(mx[0], double(v.x()));
            mn[1] = std::min(mn[1], double(v.z()));
            mx[1] = std::max(mx[1], double(v.z()));
        }
        double size = std::max(mx[0] - mn[0], mx[1] - mn[1]);
        pads[t] = kPad + kRelativePad * size;
        for (int a = 0; a < 2; ++a) {
            box[t * 4 + a] = mn[a] - pads[t];
            box[t * 4 + 2 + a] = mx[a] + pads[t];
            lo[a] = std::min(lo[a], box[t * 4 + a]);
            hi[a] = std::max(hi[a], box[t * 4 + 2 + a]);
        }
        extent += size;
    }
    double w = hi[0] - lo[0], d = hi[1] - lo[1];
    double cell = std::max(extent / double(count) / kCellsAcross, 0.5);
    // At most a few cells per triangle, however the mesh is spread.
    const double maxCells = 32.0 * double(count) + 64;
    if ((w / cell + 1) * (d / cell + 1) > maxCells)
        cell = std::sqrt((w + 1) * (d + 1) / maxCells) + 1;
    grid->x0_ = btScalar(lo[0]);
    grid->z0_ = btScalar(lo[1]);
    grid->inv_ = btScalar(1 / cell);
    const double step = 1 / double(grid->inv_);
    grid->nx_ = std::max(1, int(std::ceil(w / step)));
    grid->nz_ = std::max(1, int(std::ceil(d / step)));
    const double origin[2] = {double(grid->x0_), double(grid->z0_)};

    // Two passes over the triangles in tree order: count per cell, then fill.
    std::vector<uint32_t> per(size_t(grid->nx_) * size_t(grid->nz_) + 1, 0);
    auto cellOf = [&](double v, int a, int n) {
        return int(std::clamp(std::floor((v - origin[a]) / step), 0.0, double(n - 1)));
    };
    auto visit = [&](auto&& use) {
        for (uint32_t t : order) {
            double p[3][2];
            for (int k = 0; k < 3; ++k) {
                const btVector3& v = vertices[size_t(indices[t * 3 + k])];
                p[k][0] = v.x();
                p[k][1] = v.z();
            }
            // Row by row, the cells under the triangle grown by its margin.
            const double m = pads[t];
            int iz0 = cellOf(box[t * 4 + 1], 1, grid->nz_), iz1 = cellOf(box[t * 4 + 3], 1, grid->nz_);
            for (int iz = iz0; iz <= iz1; ++iz) {
                double z0 = origin[1] + iz * step - m, x0, x1;
                if (!bandExtent(p, z0, z0 + step + 2 * m, x0, x1)) continue;
                int ix0 = cellOf(x0 - m, 0, grid->nx_), ix1 = cellOf(x1 + m, 0, grid->nx_);
                for (int ix = ix0; ix <= ix1; ++ix)
                    use(size_t(iz) * size_t(grid->nx_) + size_t(ix), t);
            }
        }
    };
    visit([&](size_t c, uint32_t) { ++per[c + 1]; });
    for (size_t c = 1; c < per.size(); ++c)
        per[c] += per[c - 1];
    grid->start_ = per;
    grid->tris_.resize(per.back());
    visit([&](size_t c, uint32_t t) { grid->tris_[per[c]++] = t; });
    grid->vertices_ = &vertices;
    grid->indices_ = &indices;
    grid->shape_ = &shape;
    return grid;
}

bool MeshRayGrid::rayTest(const btTransform& rayFrom, const btTransform& rayTo,
                          const btCollisionObject& object,
                          btCollisionWorld::RayResultCallback& result) const {
    if (object.getCollisionShape() != shape_) return false;
    // As btCollisionWorld::rayTestSingleInternal puts the ray in the mesh's frame.
    const btTransform toLocal = object.getWorldTransform().inverse();
    const btVector3 from = toLocal * rayFrom.getOrigin();
    const btVector3 to = toLocal * rayTo.getOrigin();
    auto cellOf = [](btScalar v, btScalar origin, btScalar inv, int n) {
        return int(std::clamp(std::floor((v - origin) * inv), btScalar(0), btScalar(n - 1)));
    };
    int ix0 = cellOf(std::min(from.x(), to.x()) - kPad, x0_, inv_, nx_);
    int ix1 = cellOf(std::max(from.x(), to.x()) + kPad, x0_, inv_, nx_);
    int iz0 = cellOf(std::min(from.z(), to.z()) - kPad, z0_, inv_, nz_);
    int iz1 = cellOf(std::max(from.z(), to.z()) + kPad, z0_, inv_, nz_);
    if ((ix1 - ix0 + 1) * (iz1 - iz0 + 1) > kMaxCells) return false;

    const uint32_t* first;
    const uint32_t* last;
    if (ix0 == ix1 && iz0 == iz1) {
        size_t c = size_t(iz0) * size_t(nx_) + size_t(ix0);
        first = tris_.data() + start_[c];
        last = tris_.data() + start_[c + 1];
    } else {
        merged_.clear();
        for (int iz = iz0; iz <= iz1; ++iz)
            for (int ix = ix0; ix <= ix1; ++ix) {
                size_t c = size_t(iz) * size_t(nx_) + size_t(ix);
                merged_.insert(merged_.end(), tris_.begin() + start_[c],
                               tris_.begin() + start_[c + 1]);
            }
        std::sort(merged_.begin(), merged_.end(),
                  [this](uint32_t a, uint32_t b) { return rank_[a] < rank_[b]; });
        merged_.erase(std::unique(merged_.begin(), merged_.end()), merged_.end());
        first = merged_.data();
        last = first + merged_.size();
    }

    Bridge bridge(from, to, result, object);
    bridge.m_hitFraction = result.m_closestHitFraction;
    const std::vector<btVector3>& v = *vertices_;
    const std::vector<int>& idx = *indices_;
    for (const uint32_t* t = first; t != last; ++t) {
        // Bullet reads the corners last to first; the order only matters to the copies.
        btVector3 tri[3];
        for (int j = 2; j >= 0; --j)
            tri[j] = v[size_t(idx[*t * 3 + j])];
        bridge.processTriangle(tri, 0, int(*t));
    }
    return true;
}

} // namespace lh::physics
