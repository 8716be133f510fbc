/*
 * Plays one scripted run of the kit playground for the whole suite and checks the state it dumped.
 * The suite's set-up starts the game and keeps its exit code, error text and dump in a shared
 * pointer. The tests then only read from it, so their order does not matter. Each one asserts exit
 * code 0 first, since a failed run leaves no dump worth comparing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

// The kit playground played by named inputs only: walk into the ragdoll zone, fall, lie still,
// get up from the side it lies on and walk on. Each stage is read from its snapshot.
class PlaygroundRagdoll : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Static, so the directory outlives this function and stays until the test program ends.
        static TempDir dir("lh-playragdoll");
        run_ = new GameRun(runGame(dir, std::string("--scene Kit_Playground --assets ") +
                                            LONGHAUL_ASSETS_DIR + " --script " +
                                            LONGHAUL_SCRIPTS_DIR + "/kit_playground_ragdoll.json" +
                                            " --store " + (dir / "store.db")));
    }
    static void TearDownTestSuite() { delete run_, run_ = nullptr; }

    // The dump is not const, so indexing it with an unknown stage inserts null instead of failing.
    // That is why the stage loop asserts that the snapshot is not null.
    static const json& snap(const std::string& name) { return run_->dump["snapshots"][name]; }
    static json rag(const std::string& stage, const std::string& field) {
        return dumpedField(snap(stage), "Character", "AdvancedRagdollController", field);
    }
    static json tpc(const std::string& stage, const std::string& field) {
        return dumpedField(snap(stage), "Character", "ThirdPersonController", field);
    }
    static json position(const std::string& stage) {
        const json* o = dumpedObject(snap(stage), "Character");
        return o ? (*o)["position"] : json();
    }
    // Distance on the ground plane, from x and z; the height at index 1 is left out, so dropping
    // or rising does not count as travel.
    static double flat(const json& a, const json& b) {
        return std::hypot(a[0].get<double>() - b[0].get<double>(),
                          a[2].get<double>() - b[2].get<double>());
    }
    static GameRun* run_;
};
GameRun* PlaygroundRagdoll::run_ = nullptr;

TEST_F(PlaygroundRagdoll, RunsCleanly) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    json log = run_->dump["log"];
    // Looping over a null log would run no checks and pass, so its type is asserted first.
    ASSERT_TRUE(log.is_array());
    // Ordinary lines are allowed here; "rror" matches both "Error" and "error".
    for (const json& line : log)
        EXPECT_EQ(line.get<std::string>().find("rror"), std::string::npos) << line;
    EXPECT_TRUE(run_->dump["failures"].empty()) << run_->dump["failures"];
}

TEST_F(PlaygroundRagdoll, FallsRestsGetsUpAndWalksOn) {
    ASSERT_EQ(run_->code, 0) << run_->err;
    struct Stage {
        const char* name;
        const char* state;
        bool ragdoll, locked;
    };
    // The two flags part at "gettingUp": the ragdoll is already off while movement stays locked
    // until "up".
    for (const Stage& s :
         {Stage{"start", "Animated", false, false}, Stage{"walking", "Animated", false, false},
          Stage{"fallen", "Ragdolled", true, true}, Stage{"resting", "Ragdolled", true, true},
          Stage{"gettingUp", "BlendToAnim", false, true}, Stage{"up", "Animated", false, false},
          Stage{"walkedOn", "Animated", false, false}}) {
        SCOPED_TRACE(s.name);
        ASSERT_FALSE(snap(s.name).is_null());
        EXPECT_EQ(rag(s.name, "State"), s.state);
        EXPECT_EQ(rag(s.name, "RagdollEnabled"), s.ragdoll);
        EXPECT_EQ(tpc(s.name, "DisableAllMove"), s.locked);
    }
    EXPECT_GT(flat(position("start"), position("walking")), 1) << "it walks to the zone";
    EXPECT_LT(flat(position("resting"), position("gettingUp")), 0.5) << "it gets up where it lay";
    EXPECT_GT(flat(position("up"), position("walkedOn")), 2) << "and walks on";
    EXPECT_NEAR(position("walkedOn")[1].get<double>(), 0, 0.1) << "on its feet";
    // The get-up clip is the one for the side it lies on.
    json belly = rag("gettingUp", "GetUpFromBelly");
    // Reading a bool from any other JSON type throws, so a missing field fails here instead.
    ASSERT_TRUE(belly.is_boolean());
    EXPECT_EQ(dumpedField(snap("gettingUp"), "Character", "Animator", "state"),
              belly.get<bool>() ? "Get Up From Belly" : "Get Up From Back");
}

} // namespace
} // namespace lh::test
