/*
 * Makes triangle meshes from built-in shapes and from JSON mesh text. The shapes fit a 1 m cube
 * around the origin, and Builder collects their vertices and turns each triangle by its normals,
 * so shape code need not care about corner order. A mesh file can place such shapes as parts, list
 * raw corners and triangles, or do both; everything lands in one vertex list and one index list,
 * with indices shifted by the vertices already there. Bounds come last, once the vertices are
 * final. Content that the checks refuse ends in a MeshError naming the file.
 */
#include "platform/render/MeshData.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Printable.h"
#include "platform/math/Quat.h"

namespace lh {

using nlohmann::json;

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    MeshData m;

    uint32_t add(Vec3 p, Vec3 n, float u, float v) {
        m.vertices.push_back({p, n, u, v});
        return uint32_t(m.vertices.size() - 1);
    }
    // Turned so that its corners run clockwise seen from where the normals point.
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        const auto& va = m.vertices[a];
        const auto& vb = m.vertices[b];
        const auto& vc = m.vertices[c];
        // Only the sign counts. On a plane facing up, edges (1, 0, 0) and (1, 0, 1) give a face of
        // (0, -1, 0) against summed normals of (0, 3, 0); the dot product is -3, so b and c swap.
        // A triangle without area gives 0 and keeps the order it came in.
        Vec3 face = cross(vb.position - va.position, vc.position - va.position);
        if (dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // A grid of (cols + 1) x (rows + 1) vertices from f(s, t) with s, t in [0, 1].
    template <class F> void grid(int cols, int rows, F&& f) {
        // Starting at the current count lets several grids share one builder, as in the capsule.
        // Vertices go in row by row, cols + 1 to a row, so with 24 columns the corner one row on
        // from a is a + 25. Both counts must be at least 1, since s and t divide by them.
        uint32_t base = uint32_t(m.vertices.size());
        // Both ends of a row get their own vertex even where a shape closes on itself, so that u
        // reaches 1 at the seam instead of running back to 0.
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= cols; ++i) {
                float s = float(i) / float(cols), t = float(j) / float(rows);
                auto [p, n] = f(s, t);
                add(p, n, s, t);
            }
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                uint32_t a = base + uint32_t(j * (cols + 1) + i);
                uint32_t b = a + 1, c = a + uint32_t(cols + 1), d = c + 1;
                tri(a, b, d);
                tri(a, d, c);
            }
    }
    void disc(float y, Vec3 n, int segments, float r) {
        uint32_t centre = add({0, y, 0}, n, 0.5f, 0.5f);
        // The first rim corner is added again at i = segments, so the last triangle ends at centre
        // + segments + 1 without wrapping round. The indices below rely on the rim directly
        // following the centre.
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * float(i) / float(segments);
            add({r * std::cos(a), y, r * std::sin(a)}, n, 0.5f + 0.5f * std::cos(a),
                0.5f + 0.5f * std::sin(a));
        }
        for (int i = 0; i < segments; ++i)
            tri(centre, centre + 1 + uint32_t(i), centre + 2 + uint32_t(i));
    }
};

MeshData box() {
    Builder b;
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    // Each face has four corners of its own, 24 in all, because neighbouring faces need different
    // normals. Opposite faces share their u and v axes, so one of the two starts out in the wrong
    // order and is turned by tri.
    for (int a = 0; a < 3; ++a)
        for (float sign : {1.0f, -1.0f}) {
            Vec3 n = axes[a] * sign;
            Vec3 u = axes[(a + 1) % 3] * 0.5f, v = axes[(a + 2) % 3] * 0.5f;
            Vec3 c = n * 0.5f;
            uint32_t i0 = b.add(c - u - v, n, 0, 0);
            uint32_t i1 = b.add(c + u - v, n, 1, 0);
            uint32_t i2 = b.add(c + u + v, n, 1, 1);
            uint32_t i3 = b.add(c - u + v, n, 0, 1);
            b.tri(i0, i1, i2);
            b.tri(i0, i2, i3);
        }
    return b.m;
}

Vec3 onSphere(float s, float t) {
    float lon = 2 * kPi * s, lat = kPi * (t - 0.5f);
    return {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
}

MeshData sphere(int cols, int rows) {
    Builder b;
    b.grid(cols, rows, [](float s, float t) {
        Vec3 n = onSphere(s, t);
        return std::pair{n * 0.5f, n};
    });
    return b.m;
}

// The side and the discs keep separate rim vertices, since their normals differ there and the edge
// must stay sharp. With 24 segments that makes 50 vertices for the side and 26 for each disc.
MeshData cylinder(int segments) {
    Builder b;
    b.grid(segments, 1, [](float s, float t) {
        float a = 2 * kPi * s;
        Vec3 n{std::cos(a), 0, std::sin(a)};
        return std::pair{Vec3{n.x * 0.5f, t - 0.5f, n.z * 0.5f}, n};
    });
    b.disc(0.5f, Vec3::up(), segments, 0.5f);
    b.disc(-0.5f, Vec3::down(), segments, 0.5f);
    return b.m;
}

// Fits the 1 m cube like the other shapes: a 0.5 m tall middle between two caps 0.25 m high,
// so that stretched along y (a limb) it keeps round ends.
MeshData capsule() {
    Builder b;
    auto cap = [&](float from, float to, float y) {
        b.grid(24, 8, [=](float s, float t) {
            Vec3 n = onSphere(s, from + (to - from) * t);
            Vec3 p{n.x * 0.5f, n.y * 0.25f + y, n.z * 0.5f};
            // The cap is a squashed sphere, so n itself is not its normal. Dividing n by the radii
            // 0.5, 0.25 and 0.5 gives (2x, 4y, 2z), the same direction as (x, 2y, z).
            return std::pair{p, Vec3{n.x, n.y * 2, n.z}.normalized()};
        });
    };
    // The upper half of onSphere, raised so that its top ends at 0.25 + 0.25 = 0.5; the lower cap
    // mirrors it.
    cap(0.5f, 1.0f, 0.25f);
    cap(0.0f, 0.5f, -0.25f);
    b.grid(24, 1, [](float s, float t) {
        float a = 2 * kPi * s;
        Vec3 n{std::cos(a), 0, std::sin(a)};
        return std::pair{Vec3{n.x * 0.5f, t * 0.5f - 0.25f, n.z * 0.5f}, n};
    });
    return b.m;
}

MeshData plane() {
    Builder b;
    b.grid(1, 1, [](float s, float t) {
        return std::pair{Vec3{s - 0.5f, 0, t - 0.5f}, Vec3::up()};
    });
    return b.m;
}

MeshData quad() {
    Builder b;
    b.grid(1, 1, [](float s, float t) {
        return std::pair{Vec3{s - 0.5f, t - 0.5f, 0}, Vec3::back()};
    });
    return b.m;
}

[[noreturn]] void bad(const std::string& file, const std::string& what) {
    throw MeshError(printable(file) + ": " + what);
}

// A left-out field arrives here as null, so it and a written null both give the default.
Vec3 vec(const json& j, const std::string& file, const std::string& field, Vec3 dflt) {
    if (j.is_null()) return dflt;
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() ||
        !j[2].is_number())
        bad(file, field + ": expected [x, y, z]");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// An empty list passes, as 0 is a multiple of every group size; a caller that needs an exact count
// must check it.
std::vector<float> numbers(const json& j, const std::string& file, const std::string& field,
                           size_t groups) {
    if (!j.is_array() || j.size() % groups != 0)
        bad(file,
            field + ": expected a flat list of numbers, " + std::to_string(groups) + " per entry");
    std::vector<float> out;
    out.reserve(j.size());
    for (auto& v : j) {
        if (!v.is_number()) bad(file, field + ": expected numbers");
        out.push_back(v.get<float>());
    }
    return out;
}

void appendPart(MeshData& out, const json& part, const std::string& file, size_t index,
                bool coarse) {
    std::string where = "parts[" + std::to_string(index) + "]";
    if (!part.is_object() || !part.contains("mesh") || !part["mesh"].is_string())
        bad(file, where + ": expected an object with a \"mesh\" name");
    auto shape = builtinMesh(part["mesh"].get<std::string>(), coarse);
    if (!shape)
        bad(file, where + ".mesh: no built-in shape " + inQuotes(part["mesh"].get<std::string>()));
    Vec3 pos = vec(part.value("position", json()), file, where + ".position", {});
    Quat rot = Quat::euler(vec(part.value("rotation", json()), file, where + ".rotation", {}));
    Vec3 scl = vec(part.value("scale", json()), file, where + ".scale", Vec3::one());
    float uv[4] = {0, 0, 1, 1};
    if (part.contains("uv")) {
        auto r = numbers(part["uv"], file, where + ".uv", 4);
        // The group check alone would also let 0 or 8 numbers through.
        if (r.size() != 4) bad(file, where + ".uv: expected [u0, v0, u1, v1]");
        std::copy(r.begin(), r.end(), uv);
    }
    uint32_t base = uint32_t(out.vertices.size());
    for (MeshVertex v : shape->vertices) {
        v.position = pos + rot * scale(v.position, scl);
        // Normals take the inverse scale to stay perpendicular to a stretched surface: under scale
        // (2, 1, 1) a slope's normal (1, 1, 0) becomes (0.5, 1, 0) before normalizing. A zero
        // scale uses 0 instead of dividing by it.
        Vec3 inv{scl.x != 0 ? 1 / scl.x : 0, scl.y != 0 ? 1 / scl.y : 0,
                 scl.z != 0 ? 1 / scl.z : 0};
        v.normal = (rot * scale(v.normal, inv)).normalized();
        // Squeezes the shape's 0 to 1 range into the part's rectangle: with u0 = 0.5 and u1 = 1, u
        // = 0.25 becomes 0.625.
        v.u = uv[0] + (uv[2] - uv[0]) * v.u;
        v.v = uv[1] + (uv[3] - uv[1]) * v.v;
        out.vertices.push_back(v);
    }
    // A mirroring scale turns the corners' order; the builder's rule puts it back.
    bool mirrored = scl.x * scl.y * scl.z < 0;
    for (size_t i = 0; i < shape->indices.size(); i += 3) {
        uint32_t a = base + shape->indices[i], b = base + shape->indices[i + 1],
                 c = base + shape->indices[i + 2];
        // One or three negative factors mirror, as (-1, 1, 1) does; two, as in (-1, -1, 1), amount
        // to a half turn and keep the order.
        if (mirrored) std::swap(b, c);
        out.indices.insert(out.indices.end(), {a, b, c});
    }
}

} // namespace

void MeshData::computeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = {};
        return;
    }
    // Seeded from a real vertex, because starting at zero would stretch the box to the origin for
    // a mesh that lies away from it.
    boundsMin = boundsMax = vertices[0].position;
    for (auto& v : vertices) {
        boundsMin = {std::min(boundsMin.x, v.position.x), std::min(boundsMin.y, v.position.y),
                     std::min(boundsMin.z, v.position.z)};
        boundsMax = {std::max(boundsMax.x, v.position.x), std::max(boundsMax.y, v.position.y),
                     std::max(boundsMax.z, v.position.z)};
    }
}

// coarse lowers the segment counts of spheres and cylinders only; the other shapes, the capsule
// among them, come out the same either way. An unknown name gives nullopt and leaves the error to
// the caller.
std::optional<MeshData> builtinMesh(std::string_view name, bool coarse) {
    MeshData m;
    if (name == "box")
        m = box();
    else if (name == "sphere")
        m = coarse ? sphere(10, 8) : sphere(24, 16);
    else if (name == "lowsphere")
        m = coarse ? sphere(6, 4) : sphere(8, 6);
    else if (name == "cylinder")
        m = cylinder(coarse ? 8 : 24);
    else if (name == "lowcylinder")
        m = cylinder(coarse ? 5 : 8);
    else if (name == "capsule")
        m = capsule();
    else if (name == "plane")
        m = plane();
    else if (name == "quad")
        m = quad();
    else
        return std::nullopt;
    m.computeBounds();
    return m;
}

MeshData parseMeshFile(std::string_view text, const std::string& file, bool coarse) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) bad(file, "not a JSON object");
    if (j.value("format", 1) != 1) bad(file, "format: only 1 is known");
    MeshData m;
    if (j.contains("parts")) {
        if (!j["parts"].is_array()) bad(file, "parts: expected a list");
        for (size_t i = 0; i < j["parts"].size(); ++i)
            appendPart(m, j["parts"][i], file, i, coarse);
    }
    if (j.contains("positions")) {
        auto p = numbers(j["positions"], file, "positions", 3);
        size_t n = p.size() / 3;
        // Normals and uvs that are left out become zeros; they are not worked out from the
        // triangles.
        std::vector<float> nr = j.contains("normals") ? numbers(j["normals"], file, "normals", 3)
                                                      : std::vector<float>(n * 3, 0);
        std::vector<float> uv =
            j.contains("uvs") ? numbers(j["uvs"], file, "uvs", 2) : std::vector<float>(n * 2, 0);
        if (nr.size() != n * 3) bad(file, "normals: one per position");
        if (uv.size() != n * 2) bad(file, "uvs: one per position");
        if (!j.contains("triangles")) bad(file, "triangles: missing");
        auto t = numbers(j["triangles"], file, "triangles", 3);
        // The file counts corners from 0 within its own positions. After a single box part with 24
        // vertices, its corner 0 is vertex 24.
        uint32_t base = uint32_t(m.vertices.size());
        for (size_t i = 0; i < n; ++i)
            m.vertices.push_back({{p[3 * i], p[3 * i + 1], p[3 * i + 2]},
                                  {nr[3 * i], nr[3 * i + 1], nr[3 * i + 2]},
                                  uv[2 * i],
                                  uv[2 * i + 1]});
        for (float f : t) {
            // With 8 positions, 7 passes while 8, -1 and 2.5 are refused. Accepted corners keep
            // the order they are written in; they do not go through Builder's turning.
            if (f < 0 || f >= float(n) || f != std::floor(f))
                bad(file, "triangles: " + std::to_string(f) + " is not a corner index below " +
                              std::to_string(n));
            m.indices.push_back(base + uint32_t(f));
        }
    }
    // Also reached by an empty parts list or an empty triangles list.
    if (m.indices.empty()) bad(file, "no triangles (expected \"parts\" or \"positions\")");
    m.computeBounds();
    return m;
}

MeshData readMeshFile(const std::string& path, bool coarse) {
    std::ifstream in(path, std::ios::binary);
    if (!in) bad(path, "cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return parseMeshFile(s.str(), path, coarse);
}

} // namespace lh
