#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Script.h"
#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kLevel1 = "--scene 3rd_Scene --level 1 --mode 1";

class RecordRun : public ::testing::Test {
  protected:
    GameRun run(const std::string& script, const std::string& store, const std::string& extra) {
        std::ofstream(dir / "script.json") << script;
        return runGame(dir, std::string(kLevel1) + " --store " + (dir / store) + " --script " +
                                (dir / "script.json") + " " + extra);
    }
    std::string recording() {
        std::ifstream in(dir / "rec.json");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    TempDir dir{"lh-record"};
};

double truckZ(const json& dump) {
    const json* t = dumpedObject(dump, "Truck");
    return t ? (*t)["position"][2].get<double>() : 0;
}

// A scripted run recorded headless: the recording, replayed on a fresh store, plays the same
// frames to the same state (the whole dump: objects, store, log, snapshots). The script's inputs
// come back as device actions, its other actions as they were.
TEST_F(RecordRun, AScriptedRunRecordedReplaysToTheSameDump) {
    GameRun a = run(R"([
      {"at": 16, "hold": "Vertical", "value": 1},
      {"at": 17.7, "release": "Vertical"},
      {"at": 17.7, "click": "Canvas/EnterButton"},
      {"at": 20.2, "click": "Canvas/StartButton"},
      {"at": 21, "key": "W"},
      {"at": 21.1, "hold": "Vertical", "value": 1},
      {"at": 22, "mouse": [40, -10], "seconds": 0.25},
      {"at": 23.5, "release": "Vertical"},
      {"at": 24, "dump": "parked"}
    ])",
                    "a.db", "--record " + (dir / "rec.json"));
    ASSERT_EQ(a.code, 0) << a.err;
    std::string text = recording();
    EXPECT_NE(text.find(R"("keyDown":"W")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("click":"Canvas/EnterButton")"), std::string::npos) << text;
    EXPECT_NE(text.find("\"mouseTo\""), std::string::npos) << text;
    EXPECT_EQ(text.find("\"mouse\""), std::string::npos) << "the gesture is kept as its motion";

    GameRun b = runGame(dir, std::string(kLevel1) + " --store " + (dir / "b.db") + " --script " +
                                 (dir / "rec.json"));
    ASSERT_EQ(b.code, 0) << b.err;
    EXPECT_GT(truckZ(b.dump), 5) << "the truck was boarded, started and driven";
    EXPECT_EQ(b.dump["time"]["frame"], a.dump["time"]["frame"]);
    EXPECT_EQ(b.dump, a.dump) << "frame for frame";
}

// Where a recording cannot go is said at the start, in one line, before anything is played.
TEST_F(RecordRun, ABadRecordingPathEndsTheRunAtTheStart) {
    fs::create_directory(dir / "folder");
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--record " + (dir / "folder"), "is a folder"},
        {"--record " + (dir / "missing/rec.json"), "no folder"},
        {"--record " + (dir / "rec.json") + " --autoplay", "not with --autoplay"},
    };
    for (const Case& c : cases) {
        GameRun r = run(R"([{"at": 0.1, "hold": "Vertical"}])", "store.db", c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find("--record: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.dump.is_null()) << "nothing was played: " << c.args;
        EXPECT_FALSE(fs::exists(dir / "rec.json"));
    }
}

// A run that stops on a bad action keeps what was recorded up to its last frame; the file is
// replaced whole, never left half written.
TEST_F(RecordRun, ARunThatFailsStillWritesItsRecording) {
    std::ofstream(dir / "rec.json") << "an older recording";
    GameRun r = run(R"([
      {"at": 0.1, "hold": "Vertical", "value": 0.5},
      {"at": 0.5, "click": "Canvas/NoSuchButton"}
    ])",
                    "store.db", "--record " + (dir / "rec.json"));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("NoSuchButton"), std::string::npos) << r.err;
    auto actions = readScript(dir / "rec.json");
    ASSERT_EQ(actions.size(), 2u) << recording();
    EXPECT_EQ(actions[0].kind, Action::Kind::Hold);
    EXPECT_FLOAT_EQ(actions[0].value, 0.5f);
    EXPECT_EQ(actions[1].kind, Action::Kind::End);
    EXPECT_LT(actions[1].at, 0.5) << "the frame that failed was not played";
    EXPECT_GT(actions[1].at, 0.48);
    for (auto& f : fs::directory_iterator(dir.path()))
        EXPECT_EQ(f.path().string().find(".tmp"), std::string::npos) << f.path();
}

} // namespace
} // namespace lh::test
