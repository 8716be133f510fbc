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

// A game controller made inside SDL plays level 1 from the walk to the drive: its stick walks
// the driver, it is pulled out and plugged in again, then its stick walks on, its Y button
// boards the truck, X starts the engine and the stick drives off.
TEST(UiWindowGamepad, APadPlaysOnAfterItIsPluggedInAgain) {
    TempDir dir{"lh-pad"};
    std::ofstream(dir / "pad.json") << R"([
      {"at": 0.2, "plug": true},
      {"at": 16.0, "axis": "lefty", "value": -1},
      {"at": 16.6, "plug": false},
      {"at": 17.0, "plug": true},
      {"at": 17.2, "axis": "lefty", "value": -1},
      {"at": 18.5, "axis": "lefty", "value": 0},
      {"at": 18.7, "button": "y", "down": true}, {"at": 18.9, "button": "y", "down": false},
      {"at": 19.2, "button": "y", "down": true}, {"at": 19.4, "button": "y", "down": false},
      {"at": 22.0, "button": "x", "down": true}, {"at": 22.2, "button": "x", "down": false},
      {"at": 22.6, "button": "x", "down": true}, {"at": 22.8, "button": "x", "down": false},
      {"at": 23.0, "axis": "lefty", "value": -1}
    ])";
    LiveWindow w(dir, "--scene 3rd_Scene --level 1 --mode 1 --seconds 27",
                 "LONGHAUL_TEST_PAD=" + (dir / "pad.json"));
    ASSERT_TRUE(w.waitForWindow()) << w.err();

    nlohmann::json start, beforeUnplug, unplugged, end;
    while (w.running()) {
        nlohmann::json s = w.status();
        if (!s.is_null() && s.contains("driver")) {
            double t = s["time"];
            if (t < 15.9) start = s;
            if (t < 16.6) beforeUnplug = s;
            if (t > 16.8 && t < 17.0) unplugged = s;
            end = s;
        }
        LiveWindow::sleepFor(0.05);
    }
    EXPECT_EQ(w.wait(), 0) << w.err();
    ASSERT_FALSE(start.is_null()) << w.err();
    ASSERT_FALSE(unplugged.is_null()) << "no status while the pad was out: " << w.err();
    double walked = distance(start["driver"]["position"], beforeUnplug["driver"]["position"]);
    EXPECT_GT(walked, 0.25) << "the stick walked the driver";
    EXPECT_EQ(end["onFoot"], false) << "Y boarded the truck after the pad came back: " << w.err();
    EXPECT_EQ(end["truck"]["engineRunning"], true) << "X started the engine";
    EXPECT_GT(end["truck"]["speed"].get<double>(), 1) << "the stick drives the truck";
    std::string err = w.err();
    size_t first = err.find("game controller connected");
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_NE(err.find("game controller disconnected", first), std::string::npos) << err;
    EXPECT_NE(err.find("game controller connected", err.find("disconnected")), std::string::npos)
        << err;
}

} // namespace
} // namespace lh::test
