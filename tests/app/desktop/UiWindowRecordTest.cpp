#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/app/desktop/WindowRun.h"

namespace lh::test {
namespace {

using nlohmann::json;

constexpr const char* kLevel1 = "--scene 3rd_Scene --level 1 --mode 1";

const json& truckPosition(const json& dump) {
    static const json none = json::array({0, 0, 0});
    const json* t = dumpedObject(dump, "Truck");
    return t ? (*t)["position"] : none;
}

double gap(const json& a, const json& b) {
    double d = 0;
    for (int k = 0; k < 3; ++k)
        d += std::pow(a[k].get<double>() - b[k].get<double>(), 2);
    return std::sqrt(d);
}

// A window run in which the player walks to the truck, boards it, starts the engine and drives
// off is recorded; the recording, replayed headless from a fresh store as the window's was,
// reaches the same scene, store and frame, with the truck where it was.
TEST(UiWindowRecord, AWindowRunRecordedReplaysHeadlessToTheSameState) {
    TempDir dir{"lh-record-window"};
    std::ofstream(dir / "script.json") << R"([
      {"at": 16, "hold": "Vertical", "value": 1},
      {"at": 17.7, "release": "Vertical"},
      {"at": 17.7, "click": "Canvas/EnterButton"},
      {"at": 20.2, "click": "Canvas/StartButton"},
      {"at": 20.5, "key": "W"},
      {"at": 20.6, "hold": "Vertical", "value": 1},
      {"at": 21, "mouse": [30, 0], "seconds": 0.25},
      {"at": 23, "release": "Vertical"}
    ])";
    WindowRun w = runWindow(dir, std::string(kLevel1) +
                                     " --script script.json --record rec.json --dump window.json");
    ASSERT_EQ(w.code, 0) << w.err;
    auto window = json::parse(std::ifstream(dir / "window.json"));

    GameRun replay = runGame(dir, std::string(kLevel1) + " --store " + (dir / "replay.db") +
                                      " --script " + (dir / "rec.json"));
    ASSERT_EQ(replay.code, 0) << replay.err;
    EXPECT_EQ(replay.dump["scene"], window["scene"]);
    EXPECT_EQ(replay.dump["store"], window["store"]);
    EXPECT_EQ(replay.dump["time"]["frame"], window["time"]["frame"]);
    EXPECT_GT(truckPosition(window)[2].get<double>(), 3) << "the truck was driven";
    EXPECT_LT(gap(truckPosition(replay.dump), truckPosition(window)), 0.05)
        << truckPosition(replay.dump) << " " << truckPosition(window);
}

} // namespace
} // namespace lh::test
