/*
 * Turns command-line arguments into a template of loose pieces: they are parsed into a Request,
 * the source mesh is loaded and cut by FractureTool, and each piece that passes the size and hull
 * tests becomes a mesh file plus one child entry of the template. The helpers report problems by
 * throwing FractureError, which runFractureCommand turns into one line and exit code 2. The new
 * mesh files are written first, then leftovers of an earlier run are removed, and the template
 * that names the meshes comes last.
 */
#include "app/FractureCommand.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <sstream>

#include "platform/core/Printable.h"
#include "platform/core/Random.h"
#include "platform/physics/ConvexHull.h"
#include "platform/scene/SceneLibrary.h"
#include "props/FractureTool.h"

namespace lh {

namespace fs = std::filesystem;
using nlohmann::json;
using ordered = nlohmann::ordered_json;

namespace {

// Carries a message meant for the user; it is the one type that runFractureCommand catches.
struct FractureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One run's settings, with the defaults that hold when an option is absent. parse checks the
// numbers and both names, so later code uses them without testing again; the material is checked
// by requireMaterial.
struct Request {
    std::string mesh, name;
    int fractures = 2;
    float minSize = 0.2f;
    uint32_t seed = Random::kDefaultSeed;
    std::string material = "Default";
    float mass = 0; // kg for the whole, shared by volume; 0: the body's default
    float push = 0; // N·s, each piece away from the middle
    float spin = 0; // rad/s, range of the random spin
    std::string assets = SceneLibrary::defaultAssetsDir();
    std::string out; // the assets folder unless given
};

// The whole text has to be consumed, so "3x" and an empty value are refused. The range test is
// written as a negated "inside" so that "nan", which from_chars accepts for a float, fails it too.
template <class T> T number(const std::string& option, const std::string& text, T lo, T hi) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !(v >= lo && v <= hi)) {
        std::ostringstream s;
        s << option << ": expected a number from " << lo << " to " << hi << ", got \""
          << printable(text) << "\"";
        throw FractureError(s.str());
    }
    return v;
}

// Both names go into file paths, and the template's also into a regular expression and unescaped
// into JSON text, so only characters without a special meaning in these are let through.
bool plainName(const std::string& s) {
    static const std::regex name("[A-Za-z0-9_]{1,64}");
    return std::regex_match(s, name);
}

Request parse(const std::vector<std::string>& args) {
    Request r;
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Names may stand anywhere among the options. An option takes the next argument as its
        // value whatever it looks like, even one that begins with dashes.
        if (a.rfind("--", 0) != 0) {
            names.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) throw FractureError(a + ": needs a value");
        const std::string& v = args[++i];
        if (a == "--fractures")
            r.fractures = number<int>(a, v, 2, 15);
        else if (a == "--min-size")
            r.minSize = number<float>(a, v, 0.0f, 0.4f);
        else if (a == "--seed")
            r.seed = number<uint32_t>(a, v, 0u, 4294967295u);
        else if (a == "--mass")
            r.mass = number<float>(a, v, 0.0f, 100000.0f);
        else if (a == "--push")
            r.push = number<float>(a, v, 0.0f, 1000.0f);
        else if (a == "--spin")
            r.spin = number<float>(a, v, 0.0f, 100.0f);
        else if (a == "--material")
            r.material = v;
        else if (a == "--assets")
            r.assets = v;
        else if (a == "--out")
            r.out = v;
        else
            throw FractureError("unknown option \"" + printable(a) + "\"");
    }
    if (names.size() != 2)
        throw FractureError("expected a mesh and a template name, got " +
                            std::to_string(names.size()) + " names");
    r.mesh = names[0];
    r.name = names[1];
    if (!plainName(r.mesh))
        throw FractureError("mesh \"" + printable(r.mesh) + "\": letters, digits and _ only");
    if (!plainName(r.name))
        throw FractureError("template \"" + printable(r.name) + "\": letters, digits and _ only");
    // Filled in after the loop, so that the default follows --assets wherever it stood among the
    // arguments.
    if (r.out.empty()) r.out = r.assets;
    return r;
}

MeshData readSource(const Request& r) {
    // A built-in shape wins over a mesh file of the same name.
    if (std::optional<MeshData> shape = builtinMesh(r.mesh)) return *shape;
    try {
        return readMeshFile(r.assets + "/meshes/" + r.mesh + ".mesh.json");
    } catch (const MeshError& e) {
        throw FractureError(std::string("mesh ") + e.what());
    }
}

void requireMaterial(const Request& r) {
    std::ifstream in(r.assets + "/materials.json");
    // With exceptions switched off, a missing or malformed file gives a discarded value, which the
    // next test reports. The file must be readable even for "Default", which needs no entry in it.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("materials") ||
        !j["materials"].is_object())
        throw FractureError(r.assets + "/materials.json: cannot be read");
    if (r.material != "Default" && !j["materials"].contains(r.material))
        throw FractureError("--material: \"" + printable(r.material) + "\" is not in " + r.assets +
                            "/materials.json");
}

// Files keep five decimals (a hundredth of a millimetre): equal points stay equal.
double rounded(float v) {
    // For example, 0.123456 is scaled to 12345.6, rounds to 12346 and comes out as 0.12346, while
    // -0.000001 rounds to a negative zero that the next line makes plain.
    double d = std::round(double(v) * 1e5) / 1e5;
    return d == 0 ? 0.0 : d; // no "-0.0"
}

ordered vec(Vec3 v) {
    return ordered::array({rounded(v.x), rounded(v.y), rounded(v.z)});
}

// The arrays are flat: vertex i has its position and normal at 3i to 3i+2 and its uv at 2i and
// 2i+1. The indices count vertices, not array entries, and are written unchanged.
std::string meshFile(const MeshData& m) {
    ordered positions = ordered::array(), normals = ordered::array(), uvs = ordered::array();
    for (const MeshVertex& v : m.vertices) {
        for (float f : {v.position.x, v.position.y, v.position.z})
            positions.push_back(rounded(f));
        for (float f : {v.normal.x, v.normal.y, v.normal.z})
            normals.push_back(rounded(f));
        uvs.push_back(rounded(v.u));
        uvs.push_back(rounded(v.v));
    }
    ordered j = {{"format", 1},
                 {"positions", positions},
                 {"normals", normals},
                 {"uvs", uvs},
                 {"triangles", m.indices}};
    return j.dump() + "\n";
}

// The volume a closed mesh encloses, its triangles facing out.
double volumeOf(const MeshData& m) {
    double v = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
             c = m.vertices[m.indices[i + 2]].position;
        // Each triangle spans a tetrahedron with the origin, of signed volume a·(b×c)/6; the signs
        // cancel whatever lies outside the mesh, so the origin may be anywhere. With the three
        // unit axis points as corners the term is 1/6.
        v += double(dot(a, cross(b, c))) / 6.0;
    }
    return v;
}

// A folder that cannot be created is not reported by itself, since the stream then fails as well.
// The stream is closed before it is tested, because a full disk may show only when the buffer is
// flushed.
void writeFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    if (!f) throw FractureError(path.string() + ": cannot be written");
}

// Pieces of an earlier run of the same template that this run does not write again.
void removeStalePieces(const Request& r, size_t kept) {
    std::error_code ec;
    // With the name Crate and three pieces kept, Crate_0 to Crate_2 stay and Crate_3.mesh.json
    // goes; Crate_big_0.mesh.json belongs to another template and does not match, as only digits
    // may follow.
    const std::regex piece(r.name + "_([0-9]+)\\.mesh\\.json");
    for (const auto& e : fs::directory_iterator(fs::path(r.out) / "meshes", ec)) {
        std::smatch m;
        std::string file = e.path().filename().string();
        if (std::regex_match(file, m, piece) && std::stoul(m[1]) >= kept) fs::remove(e.path(), ec);
    }
}

} // namespace

// The ranges and defaults quoted here repeat those in parse and Request and have to change
// together with them.
const char* fractureUsage() {
    return "usage: longhaul-fracture MESH TEMPLATE [--fractures N] [--min-size S] [--seed K]\n"
           "                         [--material M] [--assets DIR] [--out DIR]\n"
           "  MESH      a built-in shape or meshes/MESH.mesh.json of the assets folder\n"
           "  TEMPLATE  writes templates/TEMPLATE.json and meshes/TEMPLATE_<i>.mesh.json\n"
           "  --fractures N  cutting passes, 2 to 15 (default 2): up to 2^N pieces\n"
           "  --min-size S   m, 0 to 0.4 (default 0.2): pieces smaller on every axis go\n"
           "  --seed K       the random source's seed; one seed gives the same pieces\n"
           "  --material M   the pieces' material (default Default)\n"
           "  --mass M       kg of the whole, shared by the pieces' volumes\n"
           "  --push P       N·s pushing each piece away from the middle when it appears\n"
           "  --spin R       rad/s: each piece spins at random up to R on every axis\n"
           "  --assets DIR   where the mesh and materials are read (default the game's)\n"
           "  --out DIR      where the files go (default the assets folder)\n";
}

int runFractureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Help is recognised only as the sole argument; beside others, -h would count as a name.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << fractureUsage();
        return 0;
    }
    try {
        Request r = parse(args);
        requireMaterial(r);
        MeshData source = readSource(r);
        if (source.indices.empty()) throw FractureError("mesh " + r.mesh + ": has no triangles");
        source.computeBounds();

        // Seeding comes right before the cut, so nothing else can draw from the shared source in
        // between and shift the pieces.
        Random::seed(r.seed);
        FractureTool tool;
        tool.Fractures = r.fractures;
        tool.MinFracturedSize = r.minSize;
        std::vector<PartMesh> parts = tool.Fracture(source);

        struct Piece {
            MeshData mesh;
            std::vector<Vec3> hull;
            double volume;
        };
        // Pieces are collected before any file is written, because the mass of each depends on the
        // volume of all that are kept.
        std::vector<Piece> pieces;
        size_t small = 0, flat = 0;
        double volume = 0;
        for (const PartMesh& part : parts) {
            MeshData m = part.mesh();
            if (FractureTool::isSmallFracture(m, r.minSize)) {
                ++small;
                continue;
            }
            std::vector<Vec3> points;
            points.reserve(m.vertices.size());
            for (const MeshVertex& v : m.vertices)
                points.push_back(v.position);
            std::vector<Vec3> hull = convexHull(points);
            if (hull.empty()) {
                ++flat; // no volume: nothing a body could be made of
                continue;
            }
            double v = volumeOf(m);
            // Pieces left out above add nothing here, so --mass is shared among the kept ones
            // alone and their masses still sum to it, apart from rounding.
            volume += v;
            pieces.push_back({std::move(m), std::move(hull), v});
        }
        // The middle of the source's bounding box, not its centre of mass; pieces are pushed away
        // from this point.
        const Vec3 middle = (source.boundsMin + source.boundsMax) * 0.5f;
        // One piece a line or so, as the hand-written templates are laid out.
        std::string children;
        size_t kept = 0;
        for (const Piece& p : pieces) {
            // Pieces are Piece1, Piece2, ...; their meshes TEMPLATE_0, TEMPLATE_1, ...
            std::string name = r.name + "_" + std::to_string(kept);
            std::string piece = "Piece" + std::to_string(++kept);
            writeFile(fs::path(r.out) / "meshes" / (name + ".mesh.json"), meshFile(p.mesh));
            ordered vertices = ordered::array();
            Vec3 centre;
            for (Vec3 q : p.hull) {
                vertices.push_back(vec(q));
                centre += q;
            }
            // The average of the hull's corners. Pieces with an empty hull were dropped earlier,
            // so the divisor is at least 1.
            centre = centre / float(p.hull.size());
            std::vector<ordered> parts = {
                {{"type", "MeshRenderer"}, {"mesh", name}, {"material", r.material}},
                {{"type", "MeshHolder"}, {"mesh", name}},
                {{"type", "Collider"}, {"shape", "Mesh"}, {"convex", true}, {"vertices", vertices}},
                {{"type", "Rigidbody"}}};
            // The Rigidbody has to be the last entry for back() to reach it. With 100 kg, a piece
            // of volume 0.2 out of 0.8 gets 25 kg, rounded to the gram.
            if (r.mass > 0)
                parts.back()["mass"] = std::round(double(r.mass) * p.volume / volume * 1e3) / 1e3;
            // Either option alone brings the component in; the keys for the random spin are added
            // only when a spin was asked for.
            if (r.push > 0 || r.spin > 0) {
                ordered push = {{"type", "AddForceAndAngularVelocity"},
                                {"Force", vec((centre - middle).normalized() * r.push)}};
                if (r.spin > 0) {
                    push["GenerateRandomAngularVelocity"] = true;
                    push["RandomAngularVelocityRange"] = rounded(r.spin);
                }
                parts.push_back(push);
            }
            std::string list;
            for (const ordered& c : parts)
                list += std::string(list.empty() ? "" : ",\n") + "      " + c.dump();
            // Joined by hand, with the comma before every entry but the first, since JSON allows
            // none after the last.
            children += std::string(children.empty() ? "" : ",\n") + "    {\"name\": \"" + piece +
                        "\", \"components\": [\n" + list + "\n    ]}";
        }
        // With no pieces the loop above has written nothing, so files of an earlier run are still
        // untouched here.
        if (kept == 0)
            throw FractureError("mesh " + r.mesh + ": every piece is smaller than --min-size");
        // Needs the final count, so it follows the loop; the files it removes are ones the new
        // template does not name.
        removeStalePieces(r, kept);
        writeFile(fs::path(r.out) / "templates" / (r.name + ".json"),
                  "{\n  \"format\": 1,\n  \"name\": \"" + r.name + "\",\n  \"children\": [\n" +
                      children + "\n  ]\n}\n");
        out << "longhaul-fracture: " << r.mesh << " into " << kept << " pieces (" << small
            << " small and " << flat << " flat left out): templates/" << r.name << ".json\n";
        return 0;
    } catch (const FractureError& e) {
        err << "longhaul-fracture: " << e.what() << "\n";
        return 2;
    }
}

} // namespace lh
