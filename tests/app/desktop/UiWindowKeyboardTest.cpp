#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "tests/app/desktop/LiveWindow.h"

namespace lh::test {
namespace {

constexpr double kPi = 3.14159265358979;

// Keys held down, changed only when the decision changes.
class Keys {
  public:
    explicit Keys(LiveWindow& w) : w_(w) {}
    ~Keys() {
        for (auto& [k, down] : down_)
            if (down) w_.keyUp(k);
    }
    void hold(const std::string& key, bool down) {
        if (down_[key] == down) return;
        down_[key] = down;
        down ? w_.keyDown(key) : w_.keyUp(key);
    }

  private:
    LiveWindow& w_;
    std::map<std::string, bool> down_;
};

double angleTo(const nlohmann::json& from, const nlohmann::json& to) {
    double dx = to[0].get<double>() - from[0].get<double>();
    double dz = to[2].get<double>() - from[2].get<double>();
    return std::atan2(dx, dz) * 180 / kPi;
}
double flat(const nlohmann::json& a, const nlohmann::json& b) {
    return std::hypot(a[0].get<double>() - b[0].get<double>(),
                      a[2].get<double>() - b[2].get<double>());
}
// -180..180: how far the target lies clockwise of the heading.
double offHeading(double bearing, double heading) {
    double d = std::fmod(bearing - heading + 540.0, 360.0) - 180.0;
    return d;
}

// The keyboard alone plays level 1 to its complete panel: the objective's OK, the walk to the
// truck, boarding, the engine, and the drive to the bay and on to the delivery point, steered
// by the run's status.
TEST(UiWindowKeyboard, TheKeyboardPlaysLevelOneToItsEnd) {
    TempDir dir{"lh-keys"};
    LiveWindow w(dir, "--scene 3rd_Scene --level 1 --mode 1 --dump dump.json");
    ASSERT_TRUE(w.waitForWindow()) << w.err();
    const std::string ok = "Canvas/InstructionPanel/ObjectivePanel/OK";
    ASSERT_TRUE(w.waitFor([&](auto&) { return w.buttonShown(ok); }, 60)) << w.err();
    w.tap("Return");
    ASSERT_TRUE(w.waitFor([&](auto&) { return !w.buttonShown(ok); }, 10))
        << "Return takes the objective's OK: " << w.err();

    {
        Keys keys(w);
        keys.hold("w", true);
        ASSERT_TRUE(w.waitFor([&](auto&) { return w.buttonShown("Canvas/EnterButton"); }, 20))
            << "W walks the driver to the truck: " << w.err();
    }
    w.tap("f");
    ASSERT_TRUE(w.waitFor([&](auto&) { return w.buttonShown("Canvas/StartButton"); }, 20))
        << "F boards: " << w.err();
    w.tap("e");
    ASSERT_TRUE(w.waitFor([](auto& s) { return s["truck"]["engineRunning"] == true; }, 10))
        << "E starts the engine: " << w.err();

    // Along the level's road, aiming a little ahead of the nearest point, until the complete
    // panel shows; slow by the map marker (the bay, then the delivery point).
    const std::string next = "Canvas/CompleteUI/Next";
    bool parked = false;
    {
        Keys keys(w);
        size_t along = 0; // the road's point last passed: never back, for roads that cross
        for (double t = 0; t < 150 && w.running() && !w.buttonShown(next); t += 0.1) {
            nlohmann::json s = w.status();
            const auto& truck = s["truck"];
            const auto& road = s["route"];
            ASSERT_TRUE(road.is_array() && road.size() >= 2) << s.dump();
            size_t end = std::min(road.size(), along + 8);
            for (size_t i = along; i < end; ++i)
                if (flat(road[i], truck["position"]) < flat(road[along], truck["position"]))
                    along = i;
            size_t aim = along;
            while (aim + 1 < road.size() && flat(road[aim], truck["position"]) < 12)
                ++aim;
            double speed = truck["speed"];
            double off = offHeading(angleTo(truck["position"], road[aim]), truck["heading"]);
            double limit = flat(truck["position"], s["target"]) < 25 ? 4 : 8;
            keys.hold("w", speed < limit);
            keys.hold("space", speed > limit + 3);
            keys.hold("d", off > 4);
            keys.hold("a", off < -4);
            parked = parked || (speed < 0.2 && flat(truck["position"], s["target"]) < 15);
            LiveWindow::sleepFor(0.1);
        }
    }
    ASSERT_TRUE(w.buttonShown(next)) << "the complete panel: " << w.status().dump() << w.err();
    EXPECT_TRUE(parked) << "the truck stood at the bay";
    w.close();
    ASSERT_EQ(w.wait(), 0) << w.err();
    auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    EXPECT_EQ(dump["store"]["levels"], 2) << "level 2 unlocked";
    EXPECT_EQ(dump["store"]["Coin"], 200);
}

} // namespace
} // namespace lh::test
