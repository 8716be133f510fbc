/*
 * Feeds the scene loader small JSON scenes that each hold one physics mistake, and checks that
 * loading throws a SceneError a scene's author could act on. The table-driven test goes through
 * PhysicsScene, whose constructor loads the scene, so the error comes out of the constructor
 * itself. The layer table test builds its engine by hand, because PhysicsScene writes its own
 * layers.json.
 */
#include <gtest/gtest.h>

#include "tests/platform/physics/scene/PhysicsScene.h"

namespace lh::test {
namespace {

// Each bad physics value is refused when the scene loads, naming the file, object and field.
TEST(PhysicsBadScenes, RefusedWithFileObjectAndField) {
    struct Case {
        const char* what;
        const char* object;
        // Each fragment must appear somewhere in the message, in no fixed order. The mesh case,
        // for example, has three vertices, so the valid indices are 0 to 2 and the message must
        // point at element [2], whose value is 3.
        std::vector<std::string> mentions;
    } cases[] = {
        {"box of zero size",
         R"({"name": "Crate", "components": [{"type": "Collider", "size": [1, 0, 1]}]})",
         {"Crate", "Collider.size", "> 0", "[1, 0, 1]"}},
        {"negative box size on a child",
         R"({"name": "Rig", "children": [{"name": "Crate",
             "components": [{"type": "Collider", "size": [-1, 1, 1]}]}]})",
         {"Rig/Crate", "Collider.size"}},
        {"sphere without radius",
         R"({"name": "Ball", "components": [{"type": "Collider", "shape": "Sphere", "radius": 0}]})",
         {"Ball", "Collider.radius"}},
        {"capsule without height",
         R"({"name": "Pill", "components": [{"type": "Collider", "shape": "Capsule", "height": -2}]})",
         {"Pill", "Collider.height"}},
        {"mesh index past the vertices",
         R"({"name": "Ramp", "components": [{"type": "Collider", "shape": "Mesh",
             "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 1, 3]}]})",
         {"Ramp", "Collider.triangles", "[2] is 3"}},
        {"concave mesh on a moving body",
         R"({"name": "Ramp", "components": [{"type": "Rigidbody"}, {"type": "Collider",
             "shape": "Mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 1, 2]}]})",
         {"Ramp", "Collider.convex"}},
        {"negative mass",
         R"({"name": "Crate", "components": [{"type": "Rigidbody", "mass": -5}]})",
         {"Crate", "Rigidbody.mass", "-5"}},
        {"zero mass",
         R"({"name": "Crate", "components": [{"type": "Rigidbody", "mass": 0}]})",
         {"Crate", "Rigidbody.mass"}},
        {"wheel without a body",
         R"({"name": "Cart", "children": [{"name": "Wheel",
             "components": [{"type": "WheelCollider"}]}]})",
         {"Cart/Wheel", "WheelCollider", "needs a Rigidbody"}},
        {"wheel that cannot rise",
         R"({"name": "Cart", "components": [{"type": "Rigidbody"},
             {"type": "WheelCollider", "suspensionDistance": 0.2, "suspensionTravel": 0.5}]})",
         {"Cart", "WheelCollider.suspensionTravel"}},
        {"controller without a body",
         R"({"name": "Truck", "components": [{"type": "VehicleController"}]})",
         {"Truck", "VehicleController", "Rigidbody"}},
        {"unknown layer name",
         R"({"name": "Pit", "layer": "Lava"})",
         {"Pit", "layer", "unknown layer name \"Lava\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // The object is spliced into an otherwise valid scene, so the refusal can come only
            // from that object.
            PhysicsScene s(std::string(R"({"objects": [)") + c.object + "]}");
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            std::string msg = e.what();
            // PhysicsScene saves its scene under the name S, hence the file name expected at this
            // point.
            EXPECT_NE(msg.find("S.json: "), std::string::npos) << msg;
            for (auto& m : c.mentions)
                EXPECT_NE(msg.find(m), std::string::npos) << msg;
            // The whole complaint has to stay on one line, even where the scene text spans
            // several.
            EXPECT_EQ(msg.find('\n'), std::string::npos);
        }
    }
}

TEST(PhysicsBadScenes, ALayerTableThatIsNotOneIsRefused) {
    registerAllTypes();
    TempAssets assets;
    // Layer masks are uint32_t, so layer numbers run from 0 to 31 and 40 has no bit.
    assets.write("layers.json", R"({"layers": {"0": "Default", "40": "Far"}})");
    auto eBooted = bootstrap(assets.scene("S", R"({"objects": [{"name": "A"}]})").library());
    Engine& e = *eBooted;
    try {
        // The bad table comes to light when a scene loads, so bootstrap stays outside the try
        // block.
        e.loadSceneNow("S");
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("layers.json: layers.40"), std::string::npos)
            << err.what();
    }
}

} // namespace
} // namespace lh::test
