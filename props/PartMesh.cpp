/*
 * Holds one piece of a cut mesh and turns it into an object. A piece begins either as the whole
 * source or through repeated AddTriangle calls, which fill the underscored lists; FillArrays then
 * moves these into the finished arrays that cutting, mesh() and MakeObject read. Positions,
 * normals and coordinates are parallel lists, so one index must be valid in all three.
 */
#include "props/PartMesh.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConvexHull.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"
#include "props/FractureTool.h"

namespace lh {

namespace {

bool samePoint(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

// Fills the finished arrays directly, so no FillArrays call is needed; one here would replace them
// with the empty collecting lists. The source's bounds must already be computed.
PartMesh PartMesh::whole(const MeshData& source) {
    PartMesh p;
    p.Vertices.reserve(source.vertices.size());
    p.Normals.reserve(source.vertices.size());
    p.UV.reserve(source.vertices.size());
    for (const MeshVertex& v : source.vertices) {
        p.Vertices.push_back(v.position);
        p.Normals.push_back(v.normal);
        p.UV.push_back({v.u, v.v});
    }
    p.Triangles.emplace_back(source.indices.begin(), source.indices.end());
    p.Bounds = lh::Bounds::minMax(source.boundsMin, source.boundsMax);
    return p;
}

void PartMesh::AddTriangle(int submesh, Vec3 vert1, Vec3 vert2, Vec3 vert3, Vec3 normal1,
                           Vec3 normal2, Vec3 normal3, Vec2 uv1, Vec2 uv2, Vec2 uv3) {
    // Returns before any list is touched, so a dropped triangle leaves no stray vertices or
    // submesh.
    if (samePoint(vert1, vert2) || samePoint(vert2, vert3) || samePoint(vert3, vert1)) return;
    // Submesh numbers are kept: a first triangle for submesh 2 creates lists 0 and 1 as well, both
    // empty.
    if (_Triangles.size() <= size_t(submesh)) _Triangles.resize(size_t(submesh) + 1);
    std::vector<int>& list = _Triangles[size_t(submesh)];
    for (Vec3 v : {vert1, vert2, vert3}) {
        list.push_back(int(_Verticies.size()));
        _Verticies.push_back(v);
        Bounds.encapsulate(v);
    }
    _Normals.insert(_Normals.end(), {normal1, normal2, normal3});
    _UVs.insert(_UVs.end(), {uv1, uv2, uv3});
}

void PartMesh::FillArrays() {
    // The lists are not used again, so they are handed over rather than copied.
    Vertices = std::move(_Verticies);
    Normals = std::move(_Normals);
    UV = std::move(_UVs);
    Triangles = std::move(_Triangles);
    // A moved-from vector is only guaranteed to be valid, not empty, hence the explicit clears.
    _Verticies.clear();
    _Normals.clear();
    _UVs.clear();
    _Triangles.clear();
}

MeshData PartMesh::mesh() const {
    MeshData m;
    m.vertices.reserve(Vertices.size());
    for (size_t i = 0; i < Vertices.size(); ++i)
        m.vertices.push_back({Vertices[i], Normals[i], UV[i].x, UV[i].y});
    // Indices need no offset, because all submeshes index the same vertex array.
    for (const std::vector<int>& list : Triangles)
        m.indices.insert(m.indices.end(), list.begin(), list.end());
    m.computeBounds();
    return m;
}

// The piece takes the pose and scale of the tool's object because its vertices are still in that
// object's coordinates.
void PartMesh::MakeObject(FractureTool& tool) {
    SceneObject& me = tool.object();
    SceneObject& piece = Engine::current().createObject(me.name);
    piece.setPosition(me.position());
    piece.setRotation(me.rotation());
    piece.setLocalScale(me.localScale());
    piece.setParent(tool.NewFracturedObject.get(), true);
    NewFracture = &piece;

    MeshData data = mesh();
    std::vector<Vec3> hull;
    {
        std::vector<Vec3> points;
        points.reserve(data.vertices.size());
        for (const MeshVertex& v : data.vertices)
            points.push_back(v.position);
        // The hull is worked out while `data` still holds the vertices; they are moved into the
        // holder further down.
        hull = convexHull(points);
    }
    MeshRenderer* ownRenderer = me.getComponent<MeshRenderer>();
    MeshHolder* ownHolder = me.getComponent<MeshHolder>();
    // The holder's mesh name wins over the renderer's, the same preference the cutting tool has
    // when it picks its source.
    std::string name = ownHolder ? ownHolder->mesh : (ownRenderer ? ownRenderer->mesh : "");

    // A mesh made here has no asset the renderer could draw it by; a saved copy of the pieces
    // (the longhaul-fracture command) names one.
    MeshRenderer* renderer = piece.addComponent<MeshRenderer>();
    if (ownRenderer) renderer->material = ownRenderer->material;
    piece.addComponent<MeshHolder>()->setSharedMesh(name, std::move(data));
    Collider* collider = piece.addComponent<Collider>();
    collider->shape = Collider::Shape::Mesh;
    collider->convex = true;
    // An empty or flat piece has no hull; it keeps a collider that stays off.
    if (hull.empty()) collider->setEnabled(false);
    collider->vertices = std::move(hull);
    piece.addComponent<Rigidbody>();
}

} // namespace lh
