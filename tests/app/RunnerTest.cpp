#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

// The game program headless on the fixture assets, with a script.
class RunnerTest : public ::testing::Test {
  protected:
    GameRun run(const std::string& script, const std::string& extra = "") {
        std::ofstream(dir / "script.json") << script;
        return runGame(dir, std::string("--assets ") + LONGHAUL_FIXTURES_DIR + "/runner --store " +
                                (dir / "store.db") + " --script " + (dir / "script.json") + " " +
                                extra);
    }
    static json field(const json& dump, const std::string& path, const std::string& type,
                      const std::string& name) {
        return dumpedField(dump, path, type, name);
    }
    static const json* object(const json& dump, const std::string& path) {
        return dumpedObject(dump, path);
    }
    TempDir dir{"lh-runner"};
};

TEST_F(RunnerTest, ScriptInDumpOut) {
    GameRun r = run(R"([
      {"at": 0.5, "click": "Canvas/Half"},
      {"at": 0.6, "dump": "afterHalf"},
      {"at": 0.7, "click": "Canvas/Locked"},
      {"at": 1.0, "call": "Slider.setValue", "arg": 0.25},
      {"at": 1.1, "set": "Text.text", "value": "typed"},
      {"at": 1.2, "set": "MenuUI__Managar.level_No", "value": 7},
      {"at": 1.3, "move": "Crate", "to": "Spot"},
      {"at": 1.4, "hold": "Vertical", "value": 1},
      {"at": 1.5, "release": "Vertical"}
    ])",
                    "--level 3 --mode 1 --seconds 2");
    ASSERT_EQ(r.code, 0) << r.err;
    const json& d = r.dump;
    EXPECT_NEAR(d["time"]["unscaled"].get<double>(), 2.0, 1e-3);
    EXPECT_EQ(d["time"]["frame"], 120);
    EXPECT_EQ(d["scene"]["name"], "Fixture");
    EXPECT_EQ(d["scene"]["index"], 0);
    EXPECT_EQ(d["selections"]["level_No"], 7);
    EXPECT_EQ(d["selections"]["Mode_No"], 1);
    EXPECT_EQ(field(d["snapshots"]["afterHalf"], "Canvas/Volume", "Slider", "value"), 0.5);
    EXPECT_EQ(field(d["snapshots"]["afterHalf"], "Canvas/Label", "Text", "text"), "0.500000")
        << "the slider passed its value on";
    EXPECT_EQ(field(d, "Canvas/Volume", "Slider", "value"), 0.25)
        << "the locked button did nothing";
    EXPECT_EQ(field(d, "Canvas/Label", "Text", "text"), "typed");
    const json* crate = object(d, "Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ((*crate)["position"], json::array({4.0, 0.0, 2.0}));
    EXPECT_NEAR((*crate)["rotation"][1].get<double>(), 90.0, 1e-3);
    EXPECT_TRUE((*crate)["activeInHierarchy"].get<bool>());
}

TEST_F(RunnerTest, SameScriptSameDump) {
    const char* script =
        R"([{"at": 0.2, "click": "Canvas/Half"}, {"at": 0.9, "move": "Crate", "position": [1, 2, 3]}])";
    GameRun a = run(script, "--seconds 1");
    GameRun b = run(script, "--seconds 1");
    ASSERT_EQ(a.code, 0) << a.err;
    for (GameRun* r : {&a, &b})
        for (auto& s : (*r).dump["services"])
            s.erase("time");
    EXPECT_EQ(a.dump, b.dump);
}

TEST_F(RunnerTest, BadScriptsExitTwoWithOneLineNamingTheAction) {
    struct Case {
        const char* script;
        const char* mention;
    } cases[] = {
        {R"([{"at": 0, "jump": "x"}])", "action 0: unknown action"},
        {R"([{"at": 0, "click": "Canvas/Half"}, {"at": 1, "call": "Nope.Op"}])",
         "action 1 (call): unknown component type \"Nope\""},
        {R"([{"at": 0, "call": "Slider.Explode"}])", "Slider has no operation \"Explode\""},
        {R"([{"at": 0, "call": "Slider.setValue"}])", "needs an \"arg\""},
        {R"([{"at": 0, "call": "Button.click", "arg": 1}])", "takes no argument"},
        {R"([{"at": 0, "set": "Text.txt", "value": 1}])", "Text has no field \"txt\""},
        {R"([{"at": -1, "click": "Canvas/Half"}])", "\"at\""},
        {R"([{"at": 0, "move": "Crate"}])", "needs either \"to\" or \"position\""},
        {R"([{"at": 0, "click": "Canvas/Nowhere"}])",
         "action 0 (click): no object \"Canvas/Nowhere\""},
        {R"([{"at": 0, "set": "Text.text", "value": 5}])", "expected a string"},
        {R"({"at": 0})", "expected a JSON array"},
        {R"([{"at": 0, "click": )", "syntax error"},
    };
    for (auto& c : cases) {
        GameRun r = run(c.script, "--seconds 1");
        EXPECT_EQ(r.code, 2) << c.script;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.script << " -> " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(RunnerTest, BadOptionsExitTwo) {
    struct Case {
        const char* options;
        const char* mention;
    } cases[] = {
        {"--level seven", "--level: expected an integer"},
        {"--mode 3", "--mode"},
        {"--seconds -1", "--seconds"},
        {"--frobnicate", "unknown option \"--frobnicate\""},
        {"--scene NoSuchScene", "NoSuchScene"},
        {"--dump", "--dump: needs a value"},
    };
    for (auto& c : cases) {
        GameRun r = run("[]", c.options);
        EXPECT_EQ(r.code, 2) << c.options;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.options << " -> " << r.err;
    }
}

} // namespace
} // namespace lh::test
