/*
 * Builds render lists from a small yard scene and checks what would be drawn, without drawing it.
 * The fixture loads the scene once per test and rebuilds the same list after each change, so
 * leftovers from an earlier frame would show up as wrong batches. The tests cover the camera view,
 * the shadow casters, the guide arrows and the minimap. These are linked: the object the minimap
 * follows also decides which guide arrows the camera sees.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Bootstrap.h"
#include "platform/core/Log.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/Minimap.h"
#include "platform/render/RenderList.h"
#include "platform/vehicle_package/MinimapIcon.h"
#include "tests/platform/core/Probe.h"
#include "tests/platform/core/TempAssets.h"

namespace lh::test {
namespace {

// A camera 2 m up at the origin looking along +z over a yard: three crates ahead (listed far
// first), one behind the camera, a disabled renderer, an inactive object, a ball, a scattered
// wood, the ground, the truck the minimap follows 14 m ahead with its icon on, a car whose
// icon is off, and guide arrows before, over and beyond the truck.
constexpr const char* kYard = R"({"objects": [
  {"name": "Cam", "position": [0, 2, 0], "components": [{"type": "Camera"}]},
  {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light"}]},
  {"name": "Env", "components": [{"type": "RenderSettings", "fogStart": 100, "fogEnd": 300}]},
  {"name": "Ground", "scale": [400, 1, 400],
   "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "RLGround"}]},
  {"name": "Far", "position": [0, 0, 30],
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": "RLCrate"}]},
  {"name": "Near", "position": [0, 0, 10],
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": "RLCrate"}]},
  {"name": "Mid", "position": [0, 0, 20],
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": "RLCrate"}]},
  {"name": "Behind", "position": [0, 0, -20],
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": "RLCrate"}]},
  {"name": "Off", "position": [2, 0, 15],
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": "RLCrate", "enabled": false}]},
  {"name": "Stored", "active": false, "position": [-2, 0, 15],
   "components": [{"type": "MeshRenderer", "mesh": "box", "material": "RLCrate"}]},
  {"name": "Ball", "position": [3, 1, 12],
   "components": [{"type": "MeshRenderer", "mesh": "sphere", "material": "RLPaint"}]},
  {"name": "Wood", "position": [0, 0, 80], "components": [{"type": "MeshScatter", "mesh": "lowsphere",
   "material": "RLPaint", "count": 20, "area": [40, 0, 20], "clearWidth": 0}]},
  {"name": "Truck", "position": [0, 0, 14], "components": [{"type": "MinimapIcon"},
   {"type": "MeshRenderer", "mesh": "box", "material": "RLPaint"}]},
  {"name": "Car", "position": [10, 0, 34], "rotation": [0, 90, 0],
   "components": [{"type": "MinimapIcon", "icon": "car", "enabled": false}]},
  {"name": "Arrows", "children": [
    {"name": "Passed", "position": [0, 3, 5], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "RLGuide"}]},
    {"name": "Over", "position": [0, 3, 14.5], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "RLGuide"}]},
    {"name": "Ahead", "position": [0, 3, 40], "components": [{"type": "MeshRenderer", "mesh": "box", "material": "RLGuide"}]}]},
  {"name": "Canvas", "children": [{"name": "Map", "components": [{"type": "Minimap", "follow": "Truck"}]}]}
]})";

// Holds the loaded yard and the list under test, with helpers that look into a view by material
// name.
class RenderListTest : public ::testing::Test {
  protected:
    // The guide and shadow flags are set straight on the shared materials, so the yard needs no
    // material file. This happens before any list is built, because the flags decide what goes
    // into the views.
    void SetUp() override {
        registerTestTypes();
        Log::clear();
        Materials::get("RLGuide").guide = true;
        Materials::get("RLGround").castsShadows = false;
        assets.scene("Yard", kYard);
        engine = bootstrap(assets.library(), {});
        engine->loadSceneNow("Yard");
        meshes = std::make_unique<MeshLibrary>(assets.dir());
    }
    // One list rebuilt each time, as the window does: nothing of an earlier frame may remain.
    RenderList build(RenderQuality q = {}, bool minimap = true) {
        // The window is 1280 by 720 throughout, and the pixel numbers in the tests follow from
        // that. The list is returned as a copy, so a test can keep one frame while it builds the
        // next.
        list.build(*engine, *meshes, {{1280, 720, 0}, q, minimap});
        return list;
    }
    // Returns the first batch with the material, or null. A material used on several meshes has
    // several batches, and since batches run front to back this is the one with the smallest
    // reach. The pointer is into the view passed in and is valid only as long as that view.
    static const RenderBatch* batch(const RenderView& v, const char* material) {
        for (const RenderBatch& b : v.batches)
            if (b.material->name == material) return &b;
        return nullptr;
    }
    static size_t count(const RenderView& v, const char* material) {
        // A missing batch counts as 0, so a test can ask for something that should be absent. Only
        // the first batch is counted when a material is on several meshes.
        const RenderBatch* b = batch(v, material);
        return b ? b->instances.size() : 0;
    }
    // The z of each instance of a batch, in the order drawn.
    static std::vector<float> depths(const RenderBatch& b) {
        std::vector<float> z;
        // Row 2, column 3 of the matrix holds the z of the translation.
        for (const Mat4& m : b.instances)
            z.push_back(m.at(2, 3));
        return z;
    }
    // Members are destroyed in reverse order, so the list goes before the meshes its batches point
    // to, and the asset folder goes last.
    TempAssets assets;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<MeshLibrary> meshes;
    RenderList list;
};

TEST_F(RenderListTest, ViewIsBatchedByMeshAndMaterialCulledAndNearestFirst) {
    RenderList l = build();
    ASSERT_TRUE(l.hasView);
    const RenderBatch* crates = batch(l.view, "RLCrate");
    ASSERT_TRUE(crates);
    EXPECT_EQ(depths(*crates), (std::vector<float>{10, 20, 30}))
        << "one batch, nearest first; behind the camera, disabled and inactive ones left out";
    EXPECT_EQ(crates->mesh->name, "box");
    // The paint is on two meshes: a batch each.
    int paintBatches = 0;
    for (const RenderBatch& b : l.view.batches)
        paintBatches += b.material->name == "RLPaint";
    // The mesh is part of what separates batches: the ball is a sphere, the truck a box and the
    // wood a coarse lowsphere, all with the same paint.
    EXPECT_EQ(paintBatches, 3) << "ball, truck and wood";
    size_t wood = 0;
    // The copies lie around z = 80, within 10 m either way, which is far enough for the reduced
    // mesh to be chosen.
    for (const RenderBatch& b : l.view.batches)
        if (b.mesh->name == "lowsphere (coarse)") wood = b.instances.size();
    EXPECT_EQ(wood, 20u) << "every scattered copy, in one instanced batch, coarse that far off";
    // The ball at z = 12 comes before the truck at 14 and the wood, so it is the first paint batch
    // found.
    EXPECT_EQ(batch(l.view, "RLPaint")->mesh->name, "sphere") << "the ball near by in full";
    EXPECT_LT(batch(l.view, "RLPaint")->mesh->coarse->data.indices.size(),
              batch(l.view, "RLPaint")->mesh->data.indices.size());
    // A mesh that cannot be reduced points to itself as its coarse form, so the pointer can be
    // followed without a null check.
    EXPECT_EQ(crates->mesh->coarse, crates->mesh) << "a box has nothing to spare";
    EXPECT_GE(l.view.culled, 1) << "the crate behind";
    for (size_t i = 1; i < l.view.batches.size(); ++i)
        EXPECT_LE(l.view.batches[i - 1].reach, l.view.batches[i].reach) << "front to back";
    EXPECT_EQ(l.view.batches.back().material->name, "RLGround")
        << "the ground reaches farthest: drawn last, so what stands on it hides its pixels";

    EXPECT_FLOAT_EQ(l.surroundings.fogStart, 100);
    EXPECT_FLOAT_EQ(l.surroundings.fogEnd, 300);
    // The sine of 50 degrees is about 0.77.
    EXPECT_GT(l.sun.toSun.y, 0.7f) << "a sun 50 degrees up";

    // The fog ends at 300 and the box is 1 m deep, so at 301 even its near face, at 300.5, is
    // beyond it. At 299 the box is back in the view.
    engine->find("Far")->setPosition({0, 0, 301});
    // The temporary list lives until the whole expression ends, so the batch pointer is still
    // valid while depths copies the values out.
    EXPECT_EQ(depths(*batch(build().view, "RLCrate")), (std::vector<float>{10, 20}))
        << "past the fog's end nothing shows";
    engine->find("Far")->setPosition({0, 0, 299});
    EXPECT_EQ(depths(*batch(build().view, "RLCrate")), (std::vector<float>{10, 20, 299}));

    // The same list was full a moment ago, so without a camera the build has to clear each of its
    // parts and not just return early.
    engine->find("Cam")->setActive(false);
    RenderList none = build();
    EXPECT_FALSE(none.hasView);
    EXPECT_TRUE(none.view.batches.empty());
    EXPECT_TRUE(none.sun.casters.batches.empty());
    EXPECT_FALSE(none.minimap.shown);
    EXPECT_TRUE(none.minimap.view.batches.empty());
    EXPECT_TRUE(none.minimap.marks.empty());
}

TEST_F(RenderListTest, QualitySetsTheViewScaleAndTheShadowMap) {
    using S = RenderQuality::Shadows;
    // The scale is held within 0.5 to 1: three quarters of 1280 by 720 is 960 by 540, while 0.2 is
    // treated as 0.5 and gives 640 by 360, and 1.5 is treated as 1.
    struct Case {
        const char* what;
        RenderQuality q;
        int width, height, mapSize, taps;
    } cases[] = {
        {"high", {1.0f, S::High}, 1280, 720, 2048, 4},
        {"low shadows at three quarters", {0.75f, S::Low}, 960, 540, 1024, 1},
        {"no shadows at half", {0.5f, S::Off}, 640, 360, 0, 0},
        {"a scale below the range", {0.2f, S::Low}, 640, 360, 1024, 1},
        {"above it", {1.5f, S::High}, 1280, 720, 2048, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderList l = build(c.q);
        EXPECT_EQ(l.viewWidth, c.width);
        EXPECT_EQ(l.viewHeight, c.height);
        EXPECT_EQ(l.sun.shadowMapSize, c.mapSize);
        EXPECT_EQ(l.sun.shadowTaps, c.taps);
        if (c.mapSize) {
            // Near, Mid, Far and Behind make four; the disabled and the inactive crate cast
            // nothing. The camera's culling must not be applied here, because a crate out of sight
            // can still throw its shadow into the view.
            EXPECT_EQ(count(l.sun.casters, "RLCrate"), 4u) << "the crate behind casts too";
            EXPECT_EQ(count(l.sun.casters, "RLGround"), 0u) << "the ground casts on nothing";
            EXPECT_GT(l.sun.normalOffset, 0);
        } else {
            EXPECT_TRUE(l.sun.casters.batches.empty());
        }
    }
    // A finer map needs a smaller step off the surface.
    EXPECT_LT(build({1, S::High}).sun.normalOffset, build({1, S::Low}).sun.normalOffset);
    // The light can switch shadows off by itself, even when the quality asks for the finest map.
    engine->find("Sun")->getComponent<Light>()->shadowStrength = 0;
    EXPECT_EQ(build({1, S::High}).sun.shadowMapSize, 0) << "a sun without shadows";
}

TEST_F(RenderListTest, GuidesKeepClearOfTheViewBeforeWhatTheCameraFollows) {
    // Gives an empty list when there is no guide batch, so a view with no arrows can be compared
    // like the others.
    auto guides = [](const RenderView& v) {
        std::vector<float> z;
        if (const RenderBatch* b = batch(v, "RLGuide")) z = depths(*b);
        return z;
    };
    RenderList l = build();
    EXPECT_EQ(guides(l.view), (std::vector<float>{40}))
        << "the arrows before the truck and over it are left out, the one beyond stays";
    EXPECT_EQ(guides(l.sun.casters), (std::vector<float>{40})) << "no shadow of a hidden arrow";
    EXPECT_EQ(count(l.minimap.view, "RLGuide"), 3u) << "the map shows every arrow";

    // The truck drives on: the arrow it passed falls behind it.
    engine->find("Truck")->setPosition({0, 0, 45});
    // With the truck at 45, the arrows at 5, 14.5 and 40 are all nearer than it, so none is left.
    EXPECT_EQ(guides(build().view), (std::vector<float>{}));
    // The arrow at 5 is now 3 m beyond the truck and shows, whereas the one half a metre beyond it
    // was hidden when the truck stood at 14.
    engine->find("Truck")->setPosition({0, 0, 2});
    EXPECT_EQ(guides(build().view), (std::vector<float>{5, 14.5f, 40})) << "all ahead of it";

    // Nothing followed (no minimap): only arrows right at the camera are left out.
    engine->find("Canvas")->setActive(false);
    EXPECT_EQ(guides(build().view), (std::vector<float>{14.5f, 40}));
    // Arrows at 3 and 5 are hidden and one at 8 is shown, so the clear space in front of the
    // camera ends somewhere between 5 and 8 m.
    engine->find("Arrows/Passed")->setPosition({0, 3, 3});
    EXPECT_EQ(guides(build().view), (std::vector<float>{14.5f, 40}));
    engine->find("Arrows/Passed")->setPosition({0, 3, 8});
    EXPECT_EQ(guides(build().view), (std::vector<float>{8, 14.5f, 40}));
}

TEST_F(RenderListTest, MinimapLayoutAndIconsExactlyWhileTheirComponentIsEnabled) {
    RenderList l = build();
    // This refers into l, so it shows the new layout once l is assigned again below.
    const MinimapLayout& m = l.minimap;
    ASSERT_TRUE(m.shown);
    // 30% of 720 high, 16 px from the top right corner, centred on the truck.
    EXPECT_EQ(m.side, 216);
    EXPECT_EQ(m.x, 1280 - 216 - 16);
    EXPECT_EQ(m.y, 16);
    EXPECT_EQ(m.centre, (Vec3{0, 0, 14}));
    ASSERT_EQ(m.marks.size(), 1u) << "the car's icon is off";
    EXPECT_EQ(m.marks[0].source->name, "Truck");
    // The map's left edge is at 1280 - 216 - 16 = 1048, and half of 216 is 108. The truck is what
    // the map follows, so its mark sits in the middle.
    EXPECT_FLOAT_EQ(m.marks[0].at.x, 1048 + 108);
    EXPECT_FLOAT_EQ(m.marks[0].at.y, 16 + 108);
    // Screen y grows downwards, so up is negative.
    EXPECT_NEAR(m.marks[0].direction.y, -1, 1e-5) << "heading north: up the screen";
    EXPECT_EQ(count(m.view, "RLCrate"), 4u) << "the map sees from above, the crate behind too";

    engine->find("Car")->getComponent<MinimapIcon>()->setEnabled(true);
    engine->find("Truck")->getComponent<MinimapIcon>()->setEnabled(false);
    l = build();
    ASSERT_EQ(l.minimap.marks.size(), 1u);
    const MinimapMark& car = l.minimap.marks[0];
    EXPECT_EQ(car.source->name, "Car");
    // 10 m east and 20 m north of the truck at 1.35 px a metre; turned to face east.
    EXPECT_NEAR(car.at.x, 1048 + 108 + 13.5f, 1e-3);
    // Twenty metres north is 20 * 1.35 = 27 px up, which is subtracted for the same reason.
    EXPECT_NEAR(car.at.y, 16 + 108 - 27, 1e-3);
    EXPECT_NEAR(car.direction.x, 1, 1e-5);
    EXPECT_GT(car.color.b, car.color.r) << "cars are blue";

    // At 1.35 px a metre, 500 m would put the mark 675 px from the centre. It is held 6 px inside
    // the right edge instead.
    engine->find("Car")->setPosition({500, 0, 14});
    EXPECT_FLOAT_EQ(build().minimap.marks[0].at.x, 1048 + 216 - 6)
        << "an icon beyond the map stays at its edge";

    // The map shows only if the caller asks for it and its component is enabled, so each switch is
    // tried alone.
    EXPECT_FALSE(build({}, false).minimap.shown) << "the player turned it off";
    engine->find("Canvas/Map")->getComponent<Minimap>()->setEnabled(false);
    EXPECT_FALSE(build().minimap.shown);
}

} // namespace
} // namespace lh::test
