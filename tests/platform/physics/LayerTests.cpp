/*
 * Checks the table that gives collision layers their names and numbers, then the effect of layer
 * pairs on moving bodies. Tables come either from loadDefault, for the names and pairs the game
 * relies on, or from short JSON texts that isolate one rule each. Bad input must throw a
 * PhysicsError whose field points at the faulty entry. The last test leaves the table aside and
 * switches a pair on or off in a running world.
 */
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsServer.h"
#include "tests/platform/physics/PhysicsTestWorld.h"

#include <gtest/gtest.h>

using namespace lh;
using namespace lh::physics;

TEST(PhysicsLayers, ShippedTableNamesTheGameLayers) {
    LayerTable t = LayerTable::loadDefault();
    struct Case {
        const char* name;
        int number;
    };
    for (Case c : {Case{"Default", 0}, Case{"TransparentFX", 1}, Case{"Ignore Raycast", 2},
                   Case{"Water", 4}, Case{"UI", 5}, Case{"Vehicle", 12}, Case{"Weapon", 14},
                   Case{"Ragdoll", 10}})
        EXPECT_EQ(t.find(c.name), c.number) << c.name;
    // Only the presence of these layers matters, so their numbers are left free: each name must be
    // found and its number must lead back to the same name.
    for (const char* name : {"Terrain", "Walls", "Vehicle Mesh Collider"}) {
        int n = t.find(name);
        EXPECT_GE(n, 0) << name;
        EXPECT_EQ(t.name(n), name);
    }
}

TEST(PhysicsLayers, MaskFromNamesReportsTheUnknownLayer) {
    LayerTable t = LayerTable::fromJson(R"({"layers": {"0": "Default", "8": "Terrain",
                                                       "9": "Walls"}})");
    EXPECT_EQ(t.maskFromNames({"Terrain", "Walls"}), layerBit(8) | layerBit(9));
    // An empty list gives an empty mask, which selects no layer rather than all of them.
    EXPECT_EQ(t.maskFromNames({}), 0u);
    try {
        t.maskFromNames({"Terrain", "Lava"});
        FAIL() << "unknown name accepted";
    } catch (const PhysicsError& e) {
        // Both the message and the field must contain the unknown name; searching for it leaves
        // the rest of the wording free to change.
        EXPECT_NE(std::string(e.what()).find("Lava"), std::string::npos) << e.what();
        EXPECT_NE(e.field().find("Lava"), std::string::npos);
    }
}

TEST(PhysicsLayers, MalformedTablesAreRejected) {
    struct Case {
        const char* json;
        const char* field;
    };
    // The rules behind the cases: the text must parse, layers must be an object, keys must be
    // numbers below 32, names must be unique and not empty, layer 0 must exist, and ignore must be
    // a list of pairs of known names. Positions in ignore count from 0, so in the last case the
    // valid first pair passes and the one with Lava is reported as ignore[1].
    for (Case c : {Case{"{", "layers"}, Case{R"({"layers": []})", "layers"},
                   Case{R"({"layers": {"0": "Default", "32": "Far"}})", "layers.32"},
                   Case{R"({"layers": {"0": "Default", "x": "Far"}})", "layers.x"},
                   Case{R"({"layers": {"0": "Default", "3": "Default"}})", "layers.3"},
                   Case{R"({"layers": {"0": "Default", "3": ""}})", "layers.3"},
                   Case{R"({"layers": {"1": "Water"}})", "layers.0"},
                   Case{R"({"layers": {"0": "Default"}, "ignore": {}})", "ignore"},
                   Case{R"({"layers": {"0": "Default"}, "ignore": [["Default"]]})", "ignore[0]"},
                   Case{R"({"layers": {"0": "Default", "4": "Water"},
                            "ignore": [["Water", "Default"], ["Water", "Lava"]]})",
                        "ignore[1]"}}) {
        try {
            LayerTable::fromJson(c.json);
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const PhysicsError& e) {
            EXPECT_EQ(e.field(), c.field) << c.json;
        }
    }
}

TEST(PhysicsLayers, IgnoredPairsNeverCollideBothWays) {
    LayerTable t = LayerTable::fromJson(R"({"layers": {"0": "Default", "4": "Water",
                                                       "8": "Terrain"},
                                           "ignore": [["Water", "Terrain"]]})");
    // The pair is written once, as Water then Terrain, and must block both orders. Pairs not
    // listed still collide, including a layer with itself.
    EXPECT_FALSE(t.collisions().collides(4, 8));
    EXPECT_FALSE(t.collisions().collides(8, 4));
    EXPECT_TRUE(t.collisions().collides(4, 4));
    EXPECT_TRUE(t.collisions().collides(0, 8));
    // Looked up by name, so renumbering the shipped layers does not break this check.
    LayerTable shipped = LayerTable::loadDefault();
    EXPECT_FALSE(shipped.collisions().collides(shipped.layer("Vehicle Mesh Collider"),
                                               shipped.layer("Vehicle")))
        << "a vehicle never collides with its own mesh copy";
}

TEST(PhysicsLayers, MatrixDecidesWhetherLayersCollide) {
    for (bool collide : {true, false}) {
        // The helper's own ground is left out because this test needs one on layer 8.
        test::TestWorld t({}, false);
        t.server.createCollider(t.world,
                                ColliderDesc::box({10, 1, 10}).at(Vec3{0, -1, 0}).onLayer(8));
        BodyDesc d;
        d.pose.position = {0, 2, 0};
        BodyId b = t.server.createBody(t.world, d);
        t.server.createCollider(t.world, ColliderDesc::sphere(0.5f).onLayer(12), b);
        t.run(0.5f);
        // Changing the matrix applies to pairs that already exist.
        t.server.setLayersCollide(t.world, 12, 8, collide);
        // Set as 12 with 8 and read back as 8 with 12: the order of the two layers must not
        // matter.
        EXPECT_EQ(t.server.layersCollide(t.world, 8, 12), collide);
        t.run(1.5f);
        // The ball rests with its centre one radius above the ground, at 0.5. With the pair
        // switched off it has fallen for 2 s in all and is far below -1.
        float y = t.server.pose(b).position.y;
        if (collide)
            EXPECT_NEAR(y, 0.5f, 0.02f);
        else
            EXPECT_LT(y, -1.0f);
    }
}
