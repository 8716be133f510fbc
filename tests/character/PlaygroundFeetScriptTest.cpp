#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/math/Quat.h"
#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

// The kit playground's character set down across the stairs, across the 30 degree ramp, facing
// up the ramp and across the 0.3 kerb's edge, standing still at each; each stage is read from its
// snapshot.
class PlaygroundFeet : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static TempDir dir("lh-playfeet");
        run_ = new GameRun(runGame(dir, std::string("--scene Kit_Playground --assets ") +
                                            LONGHAUL_ASSETS_DIR + " --script " +
                                            LONGHAUL_SCRIPTS_DIR + "/kit_playground_feet.json" +
                                            " --store " + (dir / "store.db")));
    }
    static void TearDownTestSuite() { delete run_, run_ = nullptr; }

    static const json& snap(const std::string& name) { return run_->dump["snapshots"][name]; }
    static json feet(const std::string& stage, const std::string& field) {
        return dumpedField(snap(stage), "Character", "TovFootPlacement", field);
    }
    static Vec3 vec(const json& v) {
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }
    static GameRun* run_;
};
GameRun* PlaygroundFeet::run_ = nullptr;

// The playground's ground: height and normal at a point.
struct Surface {
    float y;
    Vec3 normal;
};
Surface stairs(Vec3 p) { // x = -27: 0.15 m steps on 0.3 m treads from z = 4, landing from 5.5
    float z = p.z - 4;
    return {z < 0 ? 0 : z >= 1.5f ? 0.9f : 0.15f * (std::floor(z / 0.3f) + 1), Vec3::up()};
}
Surface ramp30(Vec3 p) { // x = 8: from 2 m high at z = 8, falling towards +z
    float s = std::sin(30 * kDeg2Rad), c = std::cos(30 * kDeg2Rad);
    return {2 - (p.z - 8) * s / c, {0, c, s}};
}
Surface kerb(Vec3 p) { // x = -14: 0.3 high from z = 5
    return {p.z >= 5 ? 0.3f : 0, Vec3::up()};
}

TEST_F(PlaygroundFeet, RunsCleanly) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    EXPECT_EQ(run_->dump["log"], json::array()) << "no error or failure in the log";
    EXPECT_TRUE(run_->dump["failures"].empty()) << run_->dump["failures"];
    for (auto& [name, s] : run_->dump["snapshots"].items()) {
        EXPECT_EQ(s["log"], json::array()) << name;
        EXPECT_TRUE(s["failures"].empty()) << name << ": " << s["failures"];
    }
}

// Both soles on the ground under them, within 2 cm at heel and ball, leaning with it within 5
// degrees; the body lowered to the lower foot.
TEST_F(PlaygroundFeet, BothFeetPlantedAtEveryStage) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    struct Stage {
        const char* name;
        std::function<Surface(Vec3)> ground;
        float offset; // BodyPositionOffset: the lower foot's ground below the root
    };
    const Stage stages[] = {
        {"start",
         [](Vec3) {
             return Surface{0, Vec3::up()};
         },
         0},
        {"stairs", stairs, -0.15f},
        {"rampAcross", ramp30, -0.11f},
        {"rampUp", ramp30, -0.046f},
        {"kerb", kerb, -0.3f},
    };
    for (const Stage& s : stages) {
        SCOPED_TRACE(s.name);
        ASSERT_FALSE(snap(s.name).is_null());
        EXPECT_EQ(feet(s.name, "LeftHit"), true);
        EXPECT_EQ(feet(s.name, "RightHit"), true);
        EXPECT_GT(feet(s.name, "TransitionIKtoFKWeight").get<float>(), 0.9f);
        EXPECT_NEAR(feet(s.name, "BodyPositionOffset").get<float>(), s.offset, 0.01f);
        for (const char* side : {"Left", "Right"}) {
            SCOPED_TRACE(side);
            std::string path = std::string("Character/Hips/") + side + "UpperLeg/" + side +
                               "LowerLeg/" + side + "Foot";
            const json* foot = dumpedObject(snap(s.name), path);
            ASSERT_TRUE(foot);
            Vec3 at = vec((*foot)["position"]);
            Quat turn = Quat::euler(vec((*foot)["rotation"]));
            for (Vec3 local : {Vec3{0, -0.08f, -0.06f}, Vec3{0, -0.08f, 0.14f}}) { // heel, ball
                Vec3 p = at + turn * local;
                Surface g = s.ground(p);
                EXPECT_NEAR((p.y - g.y) * g.normal.y, 0, 0.02f) << "sole above the ground";
                EXPECT_LT(angleBetween(turn * Vec3::up(), g.normal), 5);
            }
        }
    }
}

} // namespace
} // namespace lh::test
