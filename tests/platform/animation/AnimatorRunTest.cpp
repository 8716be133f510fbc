/*
 * Runs the whole headless game on a small assets folder and judges it by its exit code, its error
 * text and its dump. runScene writes the scene and the script into a temporary directory, plays
 * half a second and hands back the finished run, which each test then reads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

// The headless game on an assets folder of the fixture controller and one scene.
GameRun runScene(const TempDir& dir, const std::string& animatorFields,
                 const std::string& script = "[]") {
    fs::create_directories(dir / "assets/scenes");
    fs::copy(std::string(LONGHAUL_FIXTURES_DIR) + "/animation/animation", dir / "assets/animation",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
    // Each stream here is a temporary that closes at the end of its statement, so the files are
    // complete on disk before the game opens them.
    std::ofstream(dir / "assets/build.json") << R"({"scenes": ["Walk"]})";
    // animatorFields is spliced in after a comma, so it must hold at least one field; an empty
    // text would leave a trailing comma, which JSON does not allow.
    std::ofstream(dir / "assets/scenes/Walk.json")
        << R"({"objects": [{"name": "Rig", "components": [{"type": "Animator", )" + animatorFields +
               "}]}]}";
    std::ofstream(dir / "script.json") << script;
    return runGame(dir, "--assets " + (dir / "assets") + " --store " + (dir / "store.db") +
                            " --script " + (dir / "script.json") + " --seconds 0.5");
}

TEST(AnimatorRun, TheDumpShowsStateParametersAndLayers) {
    TempDir dir{"lh-animator-run"};
    GameRun r = runScene(dir, R"("controller": "Test")",
                         R"([{"at": 0, "set": "Animator.speed", "value": 2}])");
    ASSERT_EQ(r.code, 0) << r.err;
    auto field = [&](const char* name) { return dumpedField(r.dump, "Rig", "Animator", name); };
    EXPECT_EQ(field("state"), "Idle");
    EXPECT_NEAR(field("stateTime").get<double>(), 1.0, 0.05) << "half a second at twice the rate";
    EXPECT_EQ(field("controller"), "Test");
    ASSERT_TRUE(field("parameters").is_array());
    bool sawSpeed = false;
    for (auto& p : field("parameters"))
        if (p["name"] == "speed") {
            sawSpeed = true;
            EXPECT_EQ(p["kind"], "Float");
            // The script sets the component's own speed field, which is apart from the parameter
            // of the same name, so the parameter still reads 0.
            EXPECT_EQ(p["value"], 0);
        }
    EXPECT_TRUE(sawSpeed);
    ASSERT_EQ(field("layers").size(), 2u);
    EXPECT_EQ(field("layers")[0]["state"], "Idle");
    EXPECT_EQ(field("layers")[1]["name"], "Upper");
    EXPECT_EQ(field("layers")[1]["weight"], 0);
}

TEST(AnimatorRun, AMissingControllerExitsTwoWithOneLine) {
    TempDir dir{"lh-animator-run"};
    GameRun r = runScene(dir, R"("controller": "Missing")");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("Missing.controller.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Animator.controller"), std::string::npos) << r.err;
    // The first newline is also the last character, so the text is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

} // namespace
} // namespace lh::test
