/*
 * Checks the shipped humanoid template against a table that pairs each bone with its parent.
 * Before each test the fixture bootstraps a fresh engine over the shipped assets, instantiates the
 * template and walks its object tree into an index by name. The tests then look bones up in that
 * index to check the hierarchy and bind pose, the body's proportions and left-right symmetry, and
 * the meshes and materials hung on each bone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "app/GameTypes.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneLibrary.h"

namespace lh::test {
namespace {

// Every humanoid bone with the bone it hangs from.
const std::pair<const char*, const char*> kBones[] = {
    {"Hips", ""},
    {"Spine", "Hips"},
    {"Chest", "Spine"},
    {"UpperChest", "Chest"},
    {"Neck", "UpperChest"},
    {"Head", "Neck"},
    {"LeftShoulder", "UpperChest"},
    {"RightShoulder", "UpperChest"},
    {"LeftUpperArm", "LeftShoulder"},
    {"RightUpperArm", "RightShoulder"},
    {"LeftLowerArm", "LeftUpperArm"},
    {"RightLowerArm", "RightUpperArm"},
    {"LeftHand", "LeftLowerArm"},
    {"RightHand", "RightLowerArm"},
    {"LeftUpperLeg", "Hips"},
    {"RightUpperLeg", "Hips"},
    {"LeftLowerLeg", "LeftUpperLeg"},
    {"RightLowerLeg", "RightUpperLeg"},
    {"LeftFoot", "LeftLowerLeg"},
    {"RightFoot", "RightLowerLeg"},
    {"LeftToes", "LeftFoot"},
    {"RightToes", "RightFoot"},
};

class HumanoidRig : public ::testing::Test {
  protected:
    void SetUp() override {
        registerAllTypes();
        engine = bootstrap(std::make_shared<SceneLibrary>(LONGHAUL_ASSETS_DIR));
        root = engine->instantiate(TemplateRef{"Humanoid"}, {}, Quat::identity());
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with a null
        // root or an empty index.
        ASSERT_NE(root, nullptr);
        collect(*root);
    }
    // Walks depth first and indexes each object, the root and the shape objects included, not just
    // bones. The multimap keeps objects that share a name, which is how a duplicated bone shows up
    // as a count of 2.
    void collect(SceneObject& o) {
        byName.emplace(o.name, &o);
        for (SceneObject* c : o.children())
            collect(*c);
    }
    static bool isBone(const std::string& name) {
        for (auto& [bone, parent] : kBones)
            if (name == bone) return true;
        return false;
    }

    std::unique_ptr<Engine> engine;
    SceneObject* root = nullptr;
    std::multimap<std::string, SceneObject*> byName;
};

TEST_F(HumanoidRig, EveryBoneIsThereOnceUnderItsParent) {
    for (auto& [bone, parent] : kBones) {
        SCOPED_TRACE(bone);
        // Fatal, because the lookup below dereferences the iterator and needs an entry to exist.
        ASSERT_EQ(byName.count(bone), 1u);
        SceneObject* o = byName.find(bone)->second;
        // Hips has an empty parent in the table, which stands for the template's root object.
        EXPECT_EQ(o->parent()->name, *parent ? parent : root->name);
        // Clips key local Euler angles over the bind pose, so the bind pose has no rotation.
        EXPECT_EQ(o->localRotation(), Quat::identity());
    }
}

// About 1.8 m tall, standing on its origin, facing +z, its left on -x; the legs reach the
// ground; left and right mirror each other.
TEST_F(HumanoidRig, ProportionsOfAStandingAdult) {
    auto at = [&](const char* bone) { return byName.find(bone)->second->position(); };
    EXPECT_NEAR(at("Hips").y, 1.0f, 0.05f);
    EXPECT_NEAR(at("Head").y, 1.62f, 0.06f);
    EXPECT_NEAR(at("LeftFoot").y, 0.08f, 0.02f);
    EXPECT_GT(at("LeftToes").z, at("LeftFoot").z + 0.08f);
    EXPECT_LT(at("LeftUpperArm").x, -0.15f);
    EXPECT_LT(at("LeftUpperLeg").x, -0.05f);
    for (auto& [bone, parent] : kBones) {
        std::string name = bone;
        // Takes names that begin with "Left" and swaps the prefix: "LeftFoot" loses four
        // characters and is compared with "RightFoot".
        if (name.rfind("Left", 0) != 0) continue;
        Vec3 l = at(bone), r = at(("Right" + name.substr(4)).c_str());
        SCOPED_TRACE(name);
        EXPECT_NEAR(l.x, -r.x, 1e-4f);
        EXPECT_NEAR(l.y, r.y, 1e-4f);
        EXPECT_NEAR(l.z, r.z, 1e-4f);
    }
    // Both start beyond the expected range, so the first shape replaces them.
    float top = -1, bottom = 10;
    for (auto* m : root->getComponentsInChildren<MeshRenderer>()) {
        SceneObject& s = m->object();
        // Takes a shape as one unit high before scaling and centred on its position: at y 1.7 with
        // a y scale of 0.2 it spans 1.6 to 1.8.
        top = std::max(top, s.position().y + s.lossyScale().y / 2);
        bottom = std::min(bottom, s.position().y - s.lossyScale().y / 2);
    }
    EXPECT_NEAR(top, 1.8f, 0.05f);
    EXPECT_NEAR(bottom, 0.0f, 0.01f);
}

// The renderer draws the body from its shapes: each bone carries one of the primitive meshes in
// a material whose colour the materials file gives.
TEST_F(HumanoidRig, EveryBoneCarriesAShapeInAColouredMaterial) {
    nlohmann::json mats = nlohmann::json::parse(
        std::ifstream(std::string(LONGHAUL_ASSETS_DIR) + "/materials.json"));
    const std::set<std::string> meshes = {"box", "sphere", "capsule"};
    for (auto& [bone, parent] : kBones) {
        SCOPED_TRACE(bone);
        SceneObject* o = byName.find(bone)->second;
        int shapes = 0;
        for (SceneObject* c : o->children()) {
            // Child bones get their own turn in the outer loop; any other child must be a shape
            // with a renderer.
            if (isBone(c->name)) continue;
            auto* m = c->getComponent<MeshRenderer>();
            ASSERT_NE(m, nullptr) << c->name;
            EXPECT_TRUE(meshes.count(m->mesh)) << m->mesh;
            // Fatal, so the colour is read only from a material the file defines.
            ASSERT_TRUE(mats["materials"].contains(m->material.name)) << m->material.name;
            EXPECT_EQ(mats["materials"][m->material.name]["color"].size(), 3u);
            ++shapes;
        }
        EXPECT_GE(shapes, 1);
    }
}

} // namespace
} // namespace lh::test
