#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vec3.h"

namespace lh {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    float u = 0, v = 0;
};

// Triangles in the engine's left-handed space; seen from outside, a triangle's corners run
// clockwise (cross(b - a, c - a) points out of the surface).
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // three per triangle
    Vec3 boundsMin, boundsMax;

    void computeBounds();
};

// A mesh file that cannot be read, with the message naming file and field.
struct MeshError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The built-in shapes, by mesh name, each centred on the object's origin and fitting a 1 m cube,
// so an object's scale is its size: "box", "sphere", "cylinder" and "capsule" (along y; the
// capsule's round ends are 0.25 m high), "plane" (x and z, facing up) and "quad" (x and y,
// facing -z); "lowsphere" and "lowcylinder" are coarse ones for scenery drawn many times. Empty
// for another name. `coarse` gives the round shapes fewer facets, for things seen from afar.
std::optional<MeshData> builtinMesh(std::string_view name, bool coarse = false);

// A mesh file (`assets/meshes/NAME.mesh.json`, "format": 1): "parts", each a built-in shape
// placed by "position", "rotation" (Euler degrees) and "scale" with an optional texture
// rectangle "uv" [u0, v0, u1, v1]; and/or a triangle list: "positions" and "normals" (flat
// x, y, z lists), "uvs" (flat u, v) and "triangles" (flat corner indices). Throws MeshError.
// `coarse`: the parts' round shapes with fewer facets (a triangle list stays as it is).
MeshData parseMeshFile(std::string_view text, const std::string& file, bool coarse = false);
MeshData readMeshFile(const std::string& path, bool coarse = false);

} // namespace lh
