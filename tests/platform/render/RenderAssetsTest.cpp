#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/render/MaterialFile.h"
#include "platform/render/MeshData.h"
#include "platform/render/MeshScatter.h"

namespace lh {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kAssets = LONGHAUL_ASSETS_DIR;

void collect(const json& j, std::set<std::string>& meshes, std::set<std::string>& materials,
             std::set<std::string>& textures) {
    if (j.is_object()) {
        std::string type = j.value("type", "");
        if (type == "MeshRenderer" || type == "MeshScatter") {
            if (j.contains("mesh")) meshes.insert(j["mesh"].get<std::string>());
            if (j.contains("material") && j["material"].is_string())
                materials.insert(j["material"].get<std::string>());
        }
        if (j.contains("TruckMat")) materials.insert(j["TruckMat"].get<std::string>());
        if (j.contains("TruckTature"))
            for (auto& t : j["TruckTature"])
                textures.insert(t.get<std::string>());
        for (auto& [k, v] : j.items())
            collect(v, meshes, materials, textures);
    } else if (j.is_array()) {
        for (auto& v : j)
            collect(v, meshes, materials, textures);
    }
}

// What the shipped scenes and templates draw exists: each mesh is built in or a mesh file that
// reads, each material has its look in materials.json, and each texture named there or by the
// menu is a file. A typo would otherwise show as a grey box or a white truck.
TEST(RenderAssetsTest, EveryMeshMaterialAndTextureTheScenesNameExists) {
    std::set<std::string> meshes, materials, textures;
    for (const char* dir : {"scenes", "templates"})
        for (auto& f : fs::directory_iterator(kAssets + "/" + dir))
            if (f.path().extension() == ".json")
                collect(json::parse(std::ifstream(f.path())), meshes, materials, textures);
    EXPECT_TRUE(meshes.count("brantic_truck"));
    for (const std::string& m : meshes) {
        SCOPED_TRACE(m);
        if (builtinMesh(m)) continue;
        EXPECT_NO_THROW(readMeshFile(kAssets + "/meshes/" + m + ".mesh.json"));
    }
    std::ifstream file(kAssets + "/materials.json");
    std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NO_THROW(parseMaterialFile(text, "materials.json", kAssets + "/textures"))
        << "the window refuses to start on a bad looks file";
    json looks = json::parse(text);
    for (const std::string& m : materials)
        EXPECT_TRUE(looks["materials"].contains(m)) << "no look for material " << m;
    for (auto& [name, look] : looks["materials"].items())
        if (look.contains("mainTexture")) textures.insert(look["mainTexture"].get<std::string>());
    EXPECT_EQ(textures.count("truck3_paint"), 1u);
    for (const std::string& t : textures)
        EXPECT_TRUE(fs::is_regular_file(kAssets + "/textures/" + t + ".png")) << t;
}

// Scattered scenery is the same every run and keeps off the strip it must leave free.
TEST(RenderAssetsTest, ScatterKeepsItsAreaAndIsRepeatable) {
    MeshScatter s, again, other;
    for (MeshScatter* m : {&s, &again, &other}) {
        m->area = {100, 0, 300};
        m->clearWidth = 30;
        m->seed = 7;
    }
    other.seed = 8;
    int differ = 0;
    for (int i = 0; i < 500; ++i) {
        MeshScatter::Copy c = s.copy(i);
        EXPECT_GE(std::abs(c.position.x), 15) << i;
        EXPECT_LE(std::abs(c.position.x), 50) << i;
        EXPECT_LE(std::abs(c.position.z), 150) << i;
        EXPECT_GE(c.scale, s.minScale);
        EXPECT_LE(c.scale, s.maxScale);
        EXPECT_EQ(c.position, again.copy(i).position);
        differ += c.position != other.copy(i).position;
    }
    EXPECT_GT(differ, 450) << "another seed, another wood";
}

} // namespace
} // namespace lh
