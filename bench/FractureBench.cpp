// The fracture tool: a round mesh of 5,292 triangles cut into 256 pieces (eight passes), and
// spawning the shipped pre-broken crate, as a breakable prop does when it is hit.

#include <benchmark/benchmark.h>

#include <map>
#include <tuple>

#include "app/GameTypes.h"
#include "platform/Bootstrap.h"
#include "platform/core/Random.h"
#include "platform/scene/SceneLibrary.h"
#include "props/FractureTool.h"

namespace lh {
namespace {

// A cube's faces in an n x n grid each, pushed out onto the unit sphere: closed, convex, and
// the grid points the faces share are computed alike, so they are equal bit for bit.
MeshData roundMesh(int n) {
    MeshData m;
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    for (int a = 0; a < 3; ++a)
        for (float sign : {1.0f, -1.0f}) {
            Vec3 w = axes[a] * sign, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            auto at = [&](int i, int j) {
                float s = float(2 * i - n) / float(n), t = float(2 * j - n) / float(n);
                Vec3 p =
                    Vec3{w.x + u.x * s + v.x * t, w.y + u.y * s + v.y * t, w.z + u.z * s + v.z * t}
                        .normalized();
                return p;
            };
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    Vec3 q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                    for (int k : {0, 1, 2, 0, 2, 3}) {
                        m.vertices.push_back({q[k] * 0.5f, q[k], 0, 0});
                        m.indices.push_back(uint32_t(m.indices.size()));
                    }
                }
        }
    // Turned to face out, as the engine's meshes are.
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        Vec3 a = m.vertices[i].position, b = m.vertices[i + 1].position,
             c = m.vertices[i + 2].position;
        if (dot(cross(b - a, c - a), a) < 0) std::swap(m.vertices[i + 1], m.vertices[i + 2]);
    }
    m.computeBounds();
    return m;
}

// Pieces with an edge that is not shared by exactly two triangles (equal positions welded).
size_t openPieces(const std::vector<PartMesh>& parts) {
    size_t open = 0;
    for (const PartMesh& p : parts) {
        std::map<std::tuple<float, float, float>, int> ids;
        std::map<std::pair<int, int>, int> edges;
        for (const std::vector<int>& list : p.Triangles)
            for (size_t j = 0; j < list.size(); j += 3) {
                int id[3];
                for (size_t k = 0; k < 3; ++k) {
                    Vec3 v = p.Vertices[size_t(list[j + k])];
                    id[k] = ids.emplace(std::tuple{v.x, v.y, v.z}, int(ids.size())).first->second;
                }
                for (int k = 0; k < 3; ++k)
                    ++edges[{std::min(id[k], id[(k + 1) % 3]), std::max(id[k], id[(k + 1) % 3])}];
            }
        for (const auto& [e, count] : edges)
            if (count != 2) {
                ++open;
                break;
            }
    }
    return open;
}

void BM_Fracture5292TrianglesInto256(benchmark::State& state) {
    const MeshData source = roundMesh(21);
    size_t pieces = 0, open = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        Random::seed(seed++);
        FractureTool tool;
        tool.Fractures = 8;
        std::vector<PartMesh> parts = tool.Fracture(source);
        state.PauseTiming();
        pieces = parts.size();
        open += openPieces(parts);
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(source.indices.size() / 3);
    state.counters["pieces"] = double(pieces);
    state.counters["open"] = double(open); // over every run
}
BENCHMARK(BM_Fracture5292TrianglesInto256)->Unit(benchmark::kMillisecond);

// The pre-broken crate spawned and removed again; the template and its meshes are read once,
// as in a running game. With `tick`, the frame after it too, where the pieces become bodies.
void BM_SpawnPreBrokenCrate(benchmark::State& state) {
    registerAllTypes();
    auto e = bootstrap(std::make_shared<SceneLibrary>(SceneLibrary::defaultAssetsDir()));
    const bool tick = state.range(0) != 0;
    e->destroyImmediate(*e->instantiate(TemplateRef{"CrateFractured"}, {}, Quat()));
    for (auto _ : state) {
        SceneObject* copy = e->instantiate(TemplateRef{"CrateFractured"}, {0, 1, 0}, Quat());
        if (tick) e->tick(1.0f / 60.0f);
        state.PauseTiming();
        e->destroyImmediate(*copy);
        if (tick) e->tick(1.0f / 60.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SpawnPreBrokenCrate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lh
