#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/app/desktop/LiveWindow.h"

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

// The player, by real keys, takes the objective, walks the driver to the truck, boards it,
// starts the engine and drives off, and closes the window; the recording, replayed headless
// from a fresh store as the window's was, reaches the same scene, store and frame, with the
// truck where it was.
TEST(UiWindowRecord, APlayersWindowRunRecordedReplaysHeadlessToTheSameState) {
    TempDir dir{"lh-record-window"};
    json start;
    {
        LiveWindow w(dir, std::string(kLevel1) + " --record rec.json --dump window.json");
        ASSERT_TRUE(w.waitForWindow()) << w.err();
        const std::string ok = "Canvas/InstructionPanel/ObjectivePanel/OK";
        // A recording steps whole frames of game time however long they take to draw, so a
        // slow machine (a sanitizer build on two cores) sees the intro end much later.
        ASSERT_TRUE(w.waitFor([&](auto&) { return w.buttonShown(ok); }, 400)) << w.err();
        w.tap("Return");
        ASSERT_TRUE(w.waitFor([&](auto&) { return !w.buttonShown(ok); }, 60)) << w.err();
        w.keyDown("w");
        bool atTruck = w.waitFor([&](auto&) { return w.buttonShown("Canvas/EnterButton"); }, 120);
        w.keyUp("w");
        ASSERT_TRUE(atTruck) << w.err();
        w.tap("f");
        ASSERT_TRUE(w.waitFor([&](auto&) { return w.buttonShown("Canvas/StartButton"); }, 120))
            << w.err();
        w.tap("e");
        ASSERT_TRUE(w.waitFor([](auto& s) { return s["truck"]["engineRunning"] == true; }, 60))
            << w.err();
        start = w.status()["truck"]["position"];
        w.keyDown("w");
        bool moved =
            w.waitFor([&](auto& s) { return gap(s["truck"]["position"], start) > 4; }, 120);
        w.keyUp("w");
        ASSERT_TRUE(moved) << w.err();
        LiveWindow::sleepFor(0.5);
        w.close();
        ASSERT_EQ(w.wait(), 0) << w.err();
    }
    auto window = json::parse(std::ifstream(dir / "window.json"));
    std::ifstream rec(dir / "rec.json");
    std::string text((std::istreambuf_iterator<char>(rec)), {});
    EXPECT_NE(text.find(R"("keyDown":"F")"), std::string::npos) << "real keys, recorded";

    GameRun replay = runGame(dir, std::string(kLevel1) + " --store " + (dir / "replay.db") +
                                      " --script " + (dir / "rec.json"));
    ASSERT_EQ(replay.code, 0) << replay.err;
    EXPECT_EQ(replay.dump["scene"], window["scene"]);
    EXPECT_EQ(replay.dump["store"], window["store"]);
    EXPECT_EQ(replay.dump["time"]["frame"], window["time"]["frame"]);
    EXPECT_GT(gap(truckPosition(window), start), 4) << "the truck was driven";
    EXPECT_LT(gap(truckPosition(replay.dump), truckPosition(window)), 0.05)
        << truckPosition(replay.dump) << " " << truckPosition(window);
}

} // namespace
} // namespace lh::test
