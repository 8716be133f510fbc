#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshHolder.h"
#include "platform/render/MeshRenderer.h"
#include "props/AddForceAndAngularVelocity.h"
#include "props/FractureTool.h"
#include "tests/support/SceneFixture.h"

namespace lh::test {
namespace {

MeshData cube() {
    MeshData m = *builtinMesh("box");
    m.computeBounds();
    return m;
}

using Key = std::tuple<float, float, float>;

// Closed: with equal positions welded, every edge is shared by exactly two triangles. Also the
// volume the triangles enclose, positive when they face out.
struct Shape {
    bool closed = true;
    size_t openEdges = 0;
    double volume = 0;
    size_t triangles = 0;
};

Shape shapeOf(const PartMesh& p) {
    Shape s;
    std::map<Key, int> ids;
    auto id = [&](Vec3 v) {
        return ids.emplace(Key{v.x, v.y, v.z}, int(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (const std::vector<int>& list : p.Triangles)
        for (size_t j = 0; j + 2 < list.size(); j += 3) {
            Vec3 a = p.Vertices[size_t(list[j])], b = p.Vertices[size_t(list[j + 1])],
                 c = p.Vertices[size_t(list[j + 2])];
            int i[3] = {id(a), id(b), id(c)};
            for (int k = 0; k < 3; ++k) {
                int u = i[k], v = i[(k + 1) % 3];
                ++edges[{std::min(u, v), std::max(u, v)}];
            }
            s.volume += double(dot(a, cross(b, c))) / 6.0;
            ++s.triangles;
        }
    for (const auto& [edge, n] : edges)
        if (n != 2) {
            ++s.openEdges;
        }
    s.closed = s.openEdges == 0;
    return s;
}

struct Cut {
    const char* what;
    Vec3 normal, point;
    size_t positiveTriangles; // 0: the positive side is empty; SIZE_MAX: not checked
    size_t otherTriangles;
};

class FractureCut : public ::testing::TestWithParam<Cut> {};

// Both halves of the unit cube are closed, their volumes add up to the cube's, and every cap
// triangle (corners on the plane) lies in submesh 0 with the plane's normal turned away from
// its piece.
TEST_P(FractureCut, HalvesAreClosedAndCapsFaceOut) {
    const Cut& c = GetParam();
    FractureTool tool;
    PartMesh whole = PartMesh::whole(cube());
    Plane plane(c.normal, c.point);
    PartMesh pos = tool.GenerateMesh(whole, plane, true);
    PartMesh other = tool.GenerateMesh(whole, plane, false);
    double total = 0;
    for (bool left : {true, false}) {
        const PartMesh& p = left ? pos : other;
        SCOPED_TRACE(left ? "positive side" : "other side");
        Shape s = shapeOf(p);
        size_t want = left ? c.positiveTriangles : c.otherTriangles;
        if (want != SIZE_MAX) {
            EXPECT_EQ(s.triangles, want);
        }
        if (s.triangles == 0) continue;
        EXPECT_TRUE(s.closed) << s.openEdges << " open edges";
        EXPECT_GT(s.volume, 0);
        total += s.volume;
        ASSERT_LE(p.Triangles.size(), 1u);
        Vec3 capNormal = left ? -plane.normal : plane.normal;
        const std::vector<int>& list = p.Triangles[0];
        for (size_t j = 0; j < list.size(); j += 3) {
            bool cap = true;
            for (size_t k = 0; k < 3; ++k)
                cap = cap && std::fabs(plane.distanceTo(p.Vertices[size_t(list[j + k])])) < 1e-5f;
            // A side of the cube in the plane keeps its own normal; the others are caps.
            if (!cap || p.Normals[size_t(list[j])] != capNormal) {
                if (cap) {
                    EXPECT_EQ(std::fabs(dot(p.Normals[size_t(list[j])], plane.normal)), 1);
                }
                continue;
            }
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(p.Normals[size_t(list[j + k])], capNormal);
        }
    }
    EXPECT_NEAR(total, 1.0, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Cube, FractureCut,
    ::testing::Values(Cut{"AcrossX", {1, 0, 0}, {0.1f, 0, 0}, SIZE_MAX, SIZE_MAX},
                      Cut{"Oblique", {0.3f, 0.8f, -0.5f}, {0.05f, -0.1f, 0.2f}, SIZE_MAX, SIZE_MAX},
                      // Through two opposite edges: six corners lie on the plane.
                      Cut{"ThroughEdges", {1, 1, 0}, {0, 0, 0}, SIZE_MAX, SIZE_MAX},
                      Cut{"ThroughACorner", {1, 2, 3}, {0.5f, 0.5f, -0.5f}, SIZE_MAX, SIZE_MAX},
                      // The top face lies in the plane: its corners are not on the positive side,
                      // so that side is empty and the other side is the whole cube.
                      Cut{"TopFaceInPlane", {0, 1, 0}, {0, 0.5f, 0}, 0, 12},
                      // Touching one corner from outside.
                      Cut{"TouchingACorner", {1, 1, 1}, {0.5f, 0.5f, 0.5f}, 0, 12}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(FractureTool, ACornerOnThePlaneIsNotOnThePositiveSide) {
    Plane plane(Vec3::up(), {0, 0.5f, 0});
    EXPECT_FALSE(plane.getSide({0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(plane.getSide({0.5f, 0.5001f, 0.5f}));
    // Turned over, the whole cube but its top face is on the positive side: the top corners go
    // to the other piece, which is then the top face twice over, a flat piece.
    FractureTool tool;
    PartMesh whole = PartMesh::whole(cube());
    Plane down(Vec3::down(), {0, 0.5f, 0});
    PartMesh pos = tool.GenerateMesh(whole, down, true);
    PartMesh other = tool.GenerateMesh(whole, down, false);
    for (Vec3 v : pos.Vertices)
        EXPECT_LE(v.y, 0.5f);
    Shape flat = shapeOf(other);
    EXPECT_TRUE(flat.closed);
    EXPECT_NEAR(flat.volume, 0, 1e-6);
    for (Vec3 v : other.Vertices)
        EXPECT_EQ(v.y, 0.5f);
    EXPECT_NEAR(shapeOf(pos).volume, 1, 1e-5);
}

// Random passes on the cube: every piece closed, the volumes adding up to the cube's.
TEST(FractureTool, RandomPassesLeaveClosedPieces) {
    for (uint32_t seed : {1u, 2u, 3u, 77u, 1234u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random::seed(seed);
        FractureTool tool;
        tool.Fractures = 4;
        std::vector<PartMesh> parts = tool.Fracture(cube());
        ASSERT_EQ(parts.size(), 16u);
        double total = 0;
        for (const PartMesh& p : parts) {
            Shape s = shapeOf(p);
            EXPECT_TRUE(s.closed) << s.openEdges << " open edges";
            EXPECT_GE(s.volume, -1e-7);
            total += s.volume;
        }
        EXPECT_NEAR(total, 1.0, 1e-4);
    }
}

TEST(FractureTool, OneSeedGivesTheSamePieces) {
    auto run = [](uint32_t seed) {
        Random::seed(seed);
        FractureTool tool;
        tool.Fractures = 3;
        std::vector<std::vector<Vec3>> out;
        for (const PartMesh& p : tool.Fracture(cube()))
            out.push_back(p.Vertices);
        return out;
    };
    auto bits = [](const std::vector<std::vector<Vec3>>& a) {
        std::vector<float> f;
        for (const auto& v : a)
            for (Vec3 p : v)
                f.insert(f.end(), {p.x, p.y, p.z});
        return f;
    };
    EXPECT_EQ(bits(run(5)), bits(run(5)));
    EXPECT_NE(bits(run(5)), bits(run(6)));
}

class FractureScene : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        loadFile(LONGHAUL_FIXTURES_DIR "/props/Fracture.json");
        tick();
    }
    FractureTool& tool() { return comp<FractureTool>("Box"); }
    void call(const char* op) {
        const OpInfo* o = tool().type().op(op);
        ASSERT_NE(o, nullptr) << op;
        o->invoke(tool(), Arg{});
    }
    std::vector<SceneObject*> containers() {
        std::vector<SceneObject*> out;
        for (SceneObject* r : engine->roots())
            if (r->name == "Box Fractured" && !r->destroyed()) out.push_back(r);
        return out;
    }
    size_t removedLines() {
        size_t n = 0;
        for (const std::string& l : Log::lines())
            n += l == "Destroyed a small fracture for optimization";
        return n;
    }
};

TEST_F(FractureScene, TwoPassesMakeFourPiecesWithBodiesUnderTheContainer) {
    tool().MinFracturedSize = 0;
    Random::seed(3);
    call("DestroyMesh");
    ASSERT_EQ(containers().size(), 1u);
    SceneObject& box = obj("Box");
    SceneObject& c = *containers()[0];
    EXPECT_EQ(c.position(), box.position());
    ASSERT_EQ(c.childCount(), 4u);
    EXPECT_EQ(tool().NewFracturedObject.get(), &c);
    for (SceneObject* piece : c.children()) {
        EXPECT_EQ(piece->name, "Box");
        EXPECT_EQ(piece->position(), box.position());
        EXPECT_LT(std::fabs(std::fabs(dot(piece->rotation() * Vec3::forward(), box.forward())) - 1),
                  1e-5f);
        ASSERT_NE(piece->getComponent<MeshRenderer>(), nullptr);
        EXPECT_EQ(piece->getComponent<MeshRenderer>()->material.name, "Crate");
        ASSERT_NE(piece->getComponent<MeshHolder>(), nullptr);
        EXPECT_EQ(piece->getComponent<MeshHolder>()->mesh, "box");
        Collider* col = piece->getComponent<Collider>();
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->shape, Collider::Shape::Mesh);
        EXPECT_TRUE(col->convex);
        if (!piece->getComponent<MeshHolder>()->sharedMesh().vertices.empty()) {
            EXPECT_GE(col->vertices.size(), 4u);
        }
        EXPECT_NE(piece->getComponent<Rigidbody>(), nullptr);
    }
    // The source is untouched, and the pieces fall as bodies do.
    EXPECT_EQ(obj("Box").getComponent<MeshHolder>()->sharedMesh().indices.size(), 36u);
    Vec3 before = c.child(0)->position();
    runFor(0.5);
    EXPECT_LT(c.child(0)->position().y, before.y - 0.5f);
    EXPECT_TRUE(engine->failures().empty());
}

// A piece that gets no triangle has a mesh box of size 0: kept when MinFracturedSize is 0,
// removed with one log line each when it is above 0.
TEST_F(FractureScene, EmptyPiecesGoWhenMinFracturedSizeIsAboveZero) {
    auto emptyPieces = [](uint32_t seed) {
        Random::seed(seed);
        FractureTool t;
        size_t n = 0;
        for (const PartMesh& p : t.Fracture(cube()))
            n += p.Vertices.empty();
        return n;
    };
    uint32_t seed = 0;
    while (emptyPieces(seed) == 0 && seed < 500)
        ++seed;
    ASSERT_LT(seed, 500u) << "no seed gives an empty piece";
    size_t empty = emptyPieces(seed);

    tool().MinFracturedSize = 0;
    Random::seed(seed);
    call("DestroyMesh");
    EXPECT_EQ(containers()[0]->childCount(), 4u);
    EXPECT_EQ(removedLines(), 0u);

    tool().MinFracturedSize = 0.2f;
    call("DestroySmallFractures");
    EXPECT_EQ(containers()[0]->childCount(), 4u - empty);
    EXPECT_EQ(removedLines(), empty);
}

TEST_F(FractureScene, RunningTwiceLeavesOnlyTheSecondRunsPieces) {
    call("DestroyMesh");
    SceneObject* first = tool().NewFracturedObject.get();
    call("DestroyMesh");
    std::vector<SceneObject*> now = containers();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], first);
    EXPECT_EQ(tool().NewFracturedObject.get(), now[0]);
    size_t pieces = 0;
    for (SceneObject* o : engine->roots())
        if (!o->destroyed()) pieces += o->name == "Box Fractured" ? o->childCount() : 0;
    EXPECT_EQ(pieces, now[0]->childCount());
}

// The committed pre-broken crate: every piece closed, the pieces filling the crate, each a body
// on its stored hull that falls when the copy is spawned.
TEST_F(FractureScene, TheShippedCrateCopyIsClosedPiecesThatFall) {
    SceneObject* copy = engine->instantiate(TemplateRef{"CrateFractured"}, {0, 5, 0}, Quat());
    ASSERT_NE(copy, nullptr);
    ASSERT_GE(copy->childCount(), 4u);
    double volume = 0, mass = 0;
    for (SceneObject* piece : copy->children()) {
        SCOPED_TRACE(piece->name);
        PartMesh p = PartMesh::whole(piece->require<MeshHolder>().sharedMesh());
        Shape s = shapeOf(p);
        EXPECT_TRUE(s.closed) << s.openEdges << " open edges";
        volume += s.volume;
        EXPECT_GE(piece->require<Collider>().vertices.size(), 4u);
        EXPECT_EQ(piece->require<MeshRenderer>().material.name, "Crate");
        EXPECT_FALSE(piece->require<Rigidbody>().isKinematic);
        mass += piece->require<Rigidbody>().mass;
        // Pushed away from the middle of the crate.
        Vec3 centre;
        for (Vec3 q : piece->require<Collider>().vertices)
            centre += q;
        EXPECT_GT(dot(piece->require<AddForceAndAngularVelocity>().Force, centre), 0);
    }
    EXPECT_NEAR(mass, 16, 0.01);
    // Pieces under 0.2 m on every axis were left out.
    EXPECT_GT(volume, 0.95);
    EXPECT_LE(volume, 1 + 1e-4);
    // Pushed apart, some upwards, and falling: their middle drops as a body's would.
    auto middle = [&] {
        float y = 0;
        for (SceneObject* piece : copy->children())
            y += piece->position().y;
        return y / float(copy->childCount());
    };
    float before = middle();
    runFor(1);
    EXPECT_LT(middle(), before - 3);
    EXPECT_TRUE(engine->failures().empty());
}

} // namespace
} // namespace lh::test
