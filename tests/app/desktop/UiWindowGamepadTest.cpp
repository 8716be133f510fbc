#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "tests/app/desktop/LiveWindow.h"

namespace lh::test {
namespace {

double distance(const nlohmann::json& a, const nlohmann::json& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i)
        d += std::pow(a[i].get<double>() - b[i].get<double>(), 2);
    return std::sqrt(d);
}

class UiWindowGamepad : public ::testing::Test {
  protected:
    // One action for the game's test pad.
    void pad(const std::string& action) {
        std::ofstream(dir / "pad.json", std::ios::app) << action << "\n";
    }
    void press(const std::string& button) {
        pad(R"({"button": ")" + button + R"(", "down": true})");
        LiveWindow::sleepFor(0.2);
        pad(R"({"button": ")" + button + R"(", "down": false})");
    }
    TempDir dir{"lh-pad"};
};

// A game controller made inside SDL plays level 1 from the walk to the drive: its stick walks
// the driver, it is pulled out and plugged in again, then its stick walks on to the truck, its Y
// button boards, X starts the engine and the stick drives off.
TEST_F(UiWindowGamepad, APadPlaysOnAfterItIsPluggedInAgain) {
    pad(R"({"plug": true})");
    LiveWindow w(dir, "--scene 3rd_Scene --level 1 --mode 1",
                 "LONGHAUL_TEST_PAD=" + (dir / "pad.json"));
    ASSERT_TRUE(w.waitForWindow()) << w.err();
    // The intro ends at 15 s; then the driver walks.
    ASSERT_TRUE(w.waitFor([](auto& s) { return s["time"] > 16; }, 60)) << w.err();
    nlohmann::json start = w.status()["driver"]["position"];
    pad(R"({"axis": "lefty", "value": -1})");
    EXPECT_TRUE(
        w.waitFor([&](auto& s) { return distance(s["driver"]["position"], start) > 0.3; }, 10))
        << "the stick walks the driver: " << w.err();

    pad(R"({"plug": false})");
    // The driver comes to a stop: half a second of the game's time apart he stands still.
    bool stopped = false;
    for (int i = 0; i < 20 && !stopped; ++i) {
        nlohmann::json before = w.status();
        double t = before["time"];
        ASSERT_TRUE(w.waitFor([&](auto& s) { return s["time"] > t + 0.5; }, 20));
        stopped = distance(w.status()["driver"]["position"], before["driver"]["position"]) < 0.05;
    }
    EXPECT_TRUE(stopped) << "a pad pulled out leaves no stick pushed";

    pad(R"({"plug": true})");
    LiveWindow::sleepFor(0.3);
    pad(R"({"axis": "lefty", "value": -1})");
    ASSERT_TRUE(w.waitFor([&](auto&) { return w.buttonShown("Canvas/EnterButton"); }, 20))
        << "the stick walks the driver to the truck again: " << w.err();
    pad(R"({"axis": "lefty", "value": 0})");
    press("y");
    ASSERT_TRUE(w.waitFor([&](auto&) { return w.buttonShown("Canvas/StartButton"); }, 20))
        << "Y boards the truck: " << w.err();
    press("x");
    ASSERT_TRUE(w.waitFor([](auto& s) { return s["truck"]["engineRunning"] == true; }, 10))
        << "X starts the engine: " << w.err();
    pad(R"({"axis": "lefty", "value": -1})");
    EXPECT_TRUE(w.waitFor([](auto& s) { return s["truck"]["speed"] > 1; }, 20))
        << "the stick drives the truck: " << w.err();
    w.close();
    EXPECT_EQ(w.wait(), 0) << w.err();

    std::string err = w.err();
    size_t first = err.find("game controller connected");
    ASSERT_NE(first, std::string::npos) << err;
    size_t left = err.find("game controller disconnected", first);
    ASSERT_NE(left, std::string::npos) << err;
    EXPECT_NE(err.find("game controller connected", left), std::string::npos) << err;
}

} // namespace
} // namespace lh::test
