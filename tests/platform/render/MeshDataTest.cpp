/*
 * Checks mesh data from its two sources, the built-in shapes and the JSON mesh files. Shapes are
 * tested for size, normals and winding, since a face wound the wrong way would be culled. Files
 * may be a list of placed parts or raw triangle lists, and a faulty one must raise a MeshError
 * that names the file and the field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/MeshData.h"

namespace lh {
namespace {

// Every built-in shape: inside the 1 m cube and touching it on each axis it spans, unit
// normals, and corners that run clockwise seen from outside (the renderer culls the other way).
TEST(MeshDataTest, BuiltinShapesFitTheCubeAndFaceOutwards) {
    struct Case {
        const char* name;
        Vec3 extent; // full size of the bounds
    };
    // The plane is flat in y and the quad is flat in z, so those extents are zero.
    const Case cases[] = {{"box", {1, 1, 1}},         {"sphere", {1, 1, 1}},
                          {"lowsphere", {1, 1, 1}},   {"cylinder", {1, 1, 1}},
                          {"lowcylinder", {1, 1, 1}}, {"capsule", {1, 1, 1}},
                          {"plane", {1, 0, 1}},       {"quad", {1, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = builtinMesh(c.name);
        ASSERT_TRUE(m.has_value());
        ASSERT_EQ(m->indices.size() % 3, 0u);
        Vec3 size = m->boundsMax - m->boundsMin;
        // The tolerance lets a shape made of flat facets fall a little short of the full circle.
        EXPECT_NEAR(size.x, c.extent.x, 0.02f);
        EXPECT_NEAR(size.y, c.extent.y, 0.02f);
        EXPECT_NEAR(size.z, c.extent.z, 0.02f);
        // The sum of the two bounds is twice the centre, so it is zero for a centred shape.
        EXPECT_NEAR((m->boundsMax + m->boundsMin).magnitude(), 0, 1e-4f) << "centred";
        for (auto& v : m->vertices)
            EXPECT_NEAR(v.normal.magnitude(), 1, 1e-3f);
        int outward = 0, faces = 0;
        for (size_t i = 0; i < m->indices.size(); i += 3) {
            const auto& a = m->vertices[m->indices[i]];
            const auto& b = m->vertices[m->indices[i + 1]];
            const auto& d = m->vertices[m->indices[i + 2]];
            Vec3 face = cross(b.position - a.position, d.position - a.position);
            // The cross product of a triangle without area has no usable direction, so such a
            // triangle is left out of both counts.
            if (face.sqrMagnitude() < 1e-12f) continue; // a pole's sliver
            ++faces;
            // The three corner normals are summed, so a smoothly shaded face is judged by their
            // average direction.
            outward += dot(face, a.normal + b.normal + d.normal) > 0;
        }
        EXPECT_EQ(outward, faces) << "every face winds clockwise from its normal's side";
    }
    EXPECT_FALSE(builtinMesh("teapot").has_value());
}

// Parts are placed, turned, sized and given their texture rectangle; a mirroring scale keeps
// the faces outward.
TEST(MeshDataTest, PartsArePlacedWithTheirTextureRectangles) {
    MeshData m = parseMeshFile(R"({"format": 1, "parts": [
        {"mesh": "box", "position": [0, 2, 0], "scale": [2, 1, 4], "uv": [0.5, 0, 1, 0.5]},
        {"mesh": "plane", "position": [10, 0, 0], "rotation": [0, 0, 180], "scale": [-1, 1, 1]}
    ]})",
                               "t.mesh.json");
    // The box is 1 high around y = 2 and spans 1.5 to 2.5, so the lowest point is the plane at 0.
    // The box is 4 long in z and reaches -2; the plane is 1 wide around x = 10 and reaches 10.5.
    EXPECT_NEAR(m.boundsMin.y, -0.0f, 1e-5f);
    EXPECT_NEAR(m.boundsMax.y, 2.5f, 1e-5f);
    EXPECT_NEAR(m.boundsMin.z, -2, 1e-5f);
    EXPECT_NEAR(m.boundsMax.x, 10.5f, 1e-5f);
    // Corners are stored in the order of the parts, so the box's come first.
    size_t boxCorners = builtinMesh("box")->vertices.size();
    for (size_t i = 0; i < boxCorners; ++i) {
        EXPECT_GE(m.vertices[i].u, 0.5f);
        EXPECT_LE(m.vertices[i].v, 0.5f);
    }
    // The turned plane faces down now, and its one face still winds from that side.
    const auto& v = m.vertices;
    // The plane's first triangle starts right after the box's indices.
    size_t t = builtinMesh("box")->indices.size();
    Vec3 face = cross(v[m.indices[t + 1]].position - v[m.indices[t]].position,
                      v[m.indices[t + 2]].position - v[m.indices[t]].position);
    EXPECT_NEAR(v[m.indices[t]].normal.y, -1, 1e-4f);
    // Scaling x by -1 alone would reverse the winding, so the corner order has to be swapped to
    // keep the face on the side of its normal.
    EXPECT_LT(face.y, 0);
}

TEST(MeshDataTest, TriangleListsAndTheirFaults) {
    MeshData m = parseMeshFile(R"({"positions": [0, 0, 0, 0, 1, 0, 1, 0, 0],
        "normals": [0, 0, -1, 0, 0, -1, 0, 0, -1], "uvs": [0, 0, 0, 1, 1, 0],
        "triangles": [0, 1, 2]})",
                               "tri.mesh.json");
    EXPECT_EQ(m.vertices.size(), 3u);
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2}));

    struct Bad {
        const char* text;
        const char* says;
    };
    // In the triangle lists, index 1 points past a single corner, four numbers do not make whole
    // positions, and two numbers are not a normal for one corner.
    const Bad bad[] = {
        {"not json", "not a JSON object"},
        {R"({"format": 2, "parts": []})", "format"},
        {R"({"parts": [{"mesh": "teapot"}]})", "parts[0].mesh"},
        {R"({"parts": [{"mesh": "box", "scale": [1, 2]}]})", "parts[0].scale"},
        {R"({"positions": [0, 0, 0], "triangles": [0, 0, 1]})", "triangles"},
        {R"({"positions": [0, 0, 0, 1], "triangles": [0, 0, 0]})", "positions"},
        {R"({"positions": [0, 0, 0], "normals": [0, 1], "triangles": [0, 0, 0]})", "normals"},
        {R"({"parts": []})", "no triangles"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            parseMeshFile(b.text, "bad.mesh.json");
            ADD_FAILURE() << "accepted";
        } catch (const MeshError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("bad.mesh.json"), std::string::npos) << what;
            EXPECT_NE(what.find(b.says), std::string::npos) << what;
        }
    }
    // A file that cannot be opened is reported with the same exception type as one with bad
    // contents.
    EXPECT_THROW(readMeshFile("/nonexistent/x.mesh.json"), MeshError);
}

} // namespace
} // namespace lh
