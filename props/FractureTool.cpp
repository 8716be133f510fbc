/*
 * Splits a mesh into closed pieces with random planes and turns each piece into a scene object.
 * DestroyMesh drives the run: it loads the source, makes a fresh container, has Fracture cut the
 * mesh, lets every PartMesh build its object, and finally drops the tiny ones. Fracture calls
 * GenerateMesh twice per plane, once for each side, and GenerateMesh closes the cut through
 * AddEdge. The edge fields carry the cap's centre between those two and are set anew for each
 * submesh.
 */
#include "props/FractureTool.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"

namespace lh {

namespace {

struct Cut {
    Vec3 point;
    float t; // from the first corner towards the second
};

// Where the plane crosses the edge from `a` to `b`, whose ends lie on different sides. The point
// is worked out from the lower end of the edge whichever way round it is given, so the two
// triangles that share the edge get it bit for bit; an end on the plane is the point itself.
Cut cutEdge(const Plane& plane, Vec3 a, Vec3 b) {
    // Example: with distances 1 at the lower end and -3 at the upper, t is 1 / (1 + 3) = 0.25. If
    // the caller gave the upper end as `a`, the returned t is 0.75, so it still fits lerps that
    // start at `a`.
    bool swapped = lexLess(b, a);
    Vec3 from = swapped ? b : a, to = swapped ? a : b;
    float df = plane.distanceTo(from), dt = plane.distanceTo(to);
    // Equal distances would divide by zero; t = 0 then picks the lower end.
    float t = df != dt ? df / (df - dt) : 0;
    Vec3 p = t <= 0 ? from : (t >= 1 ? to : from + (to - from) * t);
    return {p, swapped ? 1 - t : t};
}

// The source mesh: the held one, or the renderer's by name.
MeshData sourceMesh(SceneObject& o) {
    if (MeshHolder* h = o.getComponent<MeshHolder>()) return h->sharedMesh();
    // A temporary holder, attached to no object, resolves the renderer's mesh name. The result is
    // returned by value, so it outlives the holder.
    MeshHolder reader;
    if (MeshRenderer* r = o.getComponent<MeshRenderer>()) reader.mesh = r->mesh;
    return reader.sharedMesh();
}

} // namespace

void FractureTool::reflect(TypeBuilder<FractureTool>& b) {
    b.field<&FractureTool::Fractures>()
        .range(2, 15)
        .field<&FractureTool::MinFracturedSize>()
        .unit("m")
        .range(0, 0.4f)
        .field<&FractureTool::NewFracturedObject>()
        .state()
        .field<&FractureTool::edgeSet>()
        .state()
        .field<&FractureTool::edgeVertex>()
        .state();
    b.op<&FractureTool::DestroyMesh>().op<&FractureTool::DestroySmallFractures>();
}

std::vector<PartMesh> FractureTool::Fracture(const MeshData& source) {
    std::vector<PartMesh> parts, subParts;
    parts.push_back(PartMesh::whole(source));
    // Each pass doubles the list: 2 passes give 4 parts and 15 give 32768. A plane that misses a
    // part yields the whole part on one side and an empty one on the other, and empty parts stay
    // in the list for later passes.
    for (int pass = 0; pass < Fractures; ++pass) {
        subParts.reserve(parts.size() * 2);
        for (const PartMesh& part : parts) {
            lh::Bounds box = part.Bounds;
            // The margin gives a flat box some depth on every axis to draw the plane's point from.
            box.expand(0.15f);
            Vec3 m = Random::onUnitSphere();
            Vec3 lo = box.min(), hi = box.max();
            float x = Random::range(lo.x, hi.x);
            float y = Random::range(lo.y, hi.y);
            float z = Random::range(lo.z, hi.z);
            Plane plane(m, {x, y, z});
            // Both calls must get the same plane, so that every triangle is shared out between the
            // two halves without gap or overlap.
            subParts.push_back(GenerateMesh(part, plane, true));
            subParts.push_back(GenerateMesh(part, plane, false));
        }
        parts = std::move(subParts);
        subParts.clear();
    }
    return parts;
}

// Works in two rounds per submesh: the first classifies all triangles and sums the cut points, the
// second emits geometry. They can't be merged, because each cap triangle needs the centre of all
// the cut points.
PartMesh FractureTool::GenerateMesh(const PartMesh& source, const Plane& plane, bool left) {
    const std::vector<Vec3>& v = source.Vertices;
    const std::vector<Vec3>& n = source.Normals;
    const std::vector<Vec2>& uv = source.UV;
    const Vec3 capNormal = left ? -plane.normal : plane.normal; // facing away from the piece

    // A triangle's corners on this side, the corner alone on its side and the other two in the
    // triangle's order, and where its two edges from that corner meet the plane.
    struct Crossing {
        int count = 0;
        size_t a = 0, b = 0, c = 0;
        Vec3 p1, p2, n1, n2;
        Vec2 u1, u2;
    };
    std::vector<Crossing> crossings;
    PartMesh part;
    for (size_t i = 0; i < source.Triangles.size(); ++i) {
        const std::vector<int>& t = source.Triangles[i];
        const int sub = int(i);
        crossings.clear();
        Vec3 centre;
        Vec2 centreUV;
        for (size_t j = 0; j + 2 < t.size(); j += 3) {
            bool in[3];
            Crossing x;
            for (size_t k = 0; k < 3; ++k)
                x.count += in[k] = plane.getSide(v[size_t(t[j + k])]) == left;
            // Finds the corner that differs from the other two. For in = {true, false, true} s is
            // 1, so a, b, c are corners 1, 2, 0: a rotation, which keeps the winding. If all three
            // agree s is 0 and the order is unchanged.
            size_t s = in[1] == in[2] ? 0 : (in[0] == in[2] ? 1 : 2);
            x.a = size_t(t[j + s]);
            x.b = size_t(t[j + (s + 1) % 3]);
            x.c = size_t(t[j + (s + 2) % 3]);
            if (x.count == 1 || x.count == 2) {
                Cut c1 = cutEdge(plane, v[x.a], v[x.b]), c2 = cutEdge(plane, v[x.a], v[x.c]);
                x.p1 = c1.point;
                x.p2 = c2.point;
                x.n1 = lerp(n[x.a], n[x.b], c1.t);
                x.n2 = lerp(n[x.a], n[x.c], c2.t);
                x.u1 = lerp(uv[x.a], uv[x.b], c1.t);
                x.u2 = lerp(uv[x.a], uv[x.c], c2.t);
                // The other side's call picks the same lone corners and the same points, so both
                // halves get an identical cap centre.
                centre += x.p1 + x.p2;
                centreUV = centreUV + x.u1 + x.u2;
            }
            crossings.push_back(x);
        }
        // The cap is a fan from the middle of the submesh's cut points.
        size_t cut = 0;
        for (const Crossing& x : crossings)
            cut += x.count == 1 || x.count == 2;
        edgeSet = cut > 0;
        if (edgeSet) {
            // Every cut triangle added two points: with 3 of them the sum holds 6 points and is
            // divided by 6.
            edgeVertex = centre / float(2 * cut);
            edgeUV = centreUV * (1.0f / float(2 * cut));
        }
        for (const Crossing& x : crossings) {
            size_t a = x.a, b = x.b, c = x.c;
            if (x.count == 0) continue;
            if (x.count == 3) {
                part.AddTriangle(sub, v[a], v[b], v[c], n[a], n[b], n[c], uv[a], uv[b], uv[c]);
                continue;
            }
            AddEdge(sub, part, capNormal, x.p1, x.p2, x.u1, x.u2);
            // With one corner inside, the piece keeps the tip a, p1, p2. With two inside it keeps
            // the quad p1, b, c, p2, split along the diagonal from p1 to c.
            if (x.count == 1) {
                part.AddTriangle(sub, v[a], x.p1, x.p2, n[a], x.n1, x.n2, uv[a], x.u1, x.u2);
            } else {
                part.AddTriangle(sub, x.p1, v[b], v[c], x.n1, n[b], n[c], x.u1, uv[b], uv[c]);
                part.AddTriangle(sub, x.p1, v[c], x.p2, x.n1, n[c], x.n2, x.u1, uv[c], x.u2);
            }
        }
    }
    // Later passes and MakeObject read only the finished arrays, so this has to come before the
    // part is returned.
    part.FillArrays();
    return part;
}

void FractureTool::AddEdge(int subMesh, PartMesh& partMesh, Vec3 normal, Vec3 vertex1, Vec3 vertex2,
                           Vec2 uv1, Vec2 uv2) {
    // Without a preset centre the first point becomes the fan's centre and no triangle is added.
    // GenerateMesh sets the centre before it calls here.
    if (!edgeSet) {
        edgeSet = true;
        edgeVertex = vertex1;
        edgeUV = uv1;
        return;
    }
    // Tests the winding: if a point moved from the centre along `normal` is on the positive side
    // of the triangle's plane, the order already faces that way; otherwise the last two corners
    // trade places.
    edgePlane = Plane::through(edgeVertex, vertex1, vertex2);
    bool inOrder = edgePlane.getSide(edgeVertex + normal);
    partMesh.AddTriangle(subMesh, edgeVertex, inOrder ? vertex1 : vertex2,
                         inOrder ? vertex2 : vertex1, normal, normal, normal, edgeUV, uv1, uv2);
}

// Measures in mesh coordinates, without the object's scale. With minSize 0.2 a box of 0.1 x 0.1 x
// 0.3 is kept, as one long axis is enough. An empty mesh has size zero and counts as small for any
// positive minSize.
bool FractureTool::isSmallFracture(const MeshData& mesh, float minSize) {
    Vec3 size;
    if (!mesh.vertices.empty()) {
        Vec3 lo = mesh.vertices[0].position, hi = lo;
        for (const MeshVertex& v : mesh.vertices) {
            Vec3 p = v.position;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        size = hi - lo;
    }
    return size.x < minSize && size.y < minSize && size.z < minSize;
}

void FractureTool::DestroyMesh() {
    SceneObject& me = object();
    MeshData source;
    // Loading comes first, so on a MeshError the previous run's container is still in place.
    try {
        source = sourceMesh(me);
    } catch (const MeshError& e) {
        Log::error("FractureTool on \"" + me.path() + "\": " + e.what());
        return;
    }
    // PartMesh::whole copies these bounds, and the first plane is placed inside them.
    source.computeBounds();
    Engine& engine = Engine::current();
    if (SceneObject* old = NewFracturedObject.get()) engine.destroyImmediate(*old);
    SceneObject& container = engine.createObject(me.name + " Fractured");
    container.setPosition(me.position());
    // Must be set before the loop below, since MakeObject parents each piece to this reference.
    NewFracturedObject = &container;

    std::vector<PartMesh> parts = Fracture(source);
    for (PartMesh& part : parts)
        part.MakeObject(*this);
    DestroySmallFractures();
}

void FractureTool::DestroySmallFractures() {
    SceneObject* container = NewFracturedObject.get();
    if (!container) return;
    // Runs from the last child down, so removing one doesn't shift the indices still to be
    // visited.
    for (size_t i = container->childCount(); i-- > 0;) {
        SceneObject* piece = container->child(i);
        MeshHolder* holder = piece->getComponent<MeshHolder>();
        if (!holder || !isSmallFracture(holder->sharedMesh(), MinFracturedSize)) continue;
        Engine::current().destroyImmediate(*piece);
        Log::info("Destroyed a small fracture for optimization");
    }
}

} // namespace lh
