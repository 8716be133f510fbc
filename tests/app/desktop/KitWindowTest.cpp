#include <functional>

#include "tests/app/desktop/WindowRun.h"

namespace lh::test {
namespace {

// The kit car's yellow and the motorcycle's purple, lit or in shade.
bool carYellow(Rgb c) {
    return c.r > 0.3f && c.g > 0.6f * c.r && c.g < 1.05f * c.r && c.b < 0.45f * c.g;
}
bool bikePurple(Rgb c) {
    return c.b > 0.25f && c.r > 1.8f * c.g && c.b > 2.0f * c.g;
}
// The pale sky at the horizon, which is also the fog's colour: what shows past the ground's edge.
bool horizonSky(Rgb c) {
    return c.b > 0.8f && c.g > 0.7f && c.b > c.r + 0.1f && c.b > c.g + 0.03f;
}

class UiWindowKit : public WindowTest {};

// The playground from behind its two vehicles: each shows in its own colour where it stands,
// and the grass reaches the horizon all across the picture, with sky only above it.
TEST_F(UiWindowKit, ThePlaygroundShowsBothVehiclesOnGroundToTheHorizon) {
    script(R"([
      {"at": 0.3, "move": "Character", "position": [25, 0, -36]},
      {"at": 2.5, "screenshot": "kit.png"},
      {"at": 2.5, "dump": "kit"}
    ])");
    WindowRun r = runWindow(dir, "--scene Kit_Playground --script script.json --dump dump.json");
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json snap = dump()["snapshots"]["kit"];
    ASSERT_FALSE(snap.is_null());
    DumpedCamera cam = DumpedCamera::from(snap, "CameraRig/Camera");
    ImageRgba img = shot("kit.png");
    ASSERT_EQ(img.width, 1280) << r.err;
    EXPECT_GT(distinctColours(img), 12);

    struct Vehicle {
        const char* path;
        float height; // of its body's middle, m
        double halfWidth, halfHeight;
        std::function<bool(Rgb)> own, other;
    };
    for (const Vehicle& v :
         {Vehicle{"KitCar", 0.7f, 0.03, 0.02, carYellow, bikePurple},
          Vehicle{"KitMotorcycle", 0.85f, 0.008, 0.012, bikePurple, carYellow}}) {
        SCOPED_TRACE(v.path);
        const nlohmann::json* o = dumpedObject(snap, v.path);
        ASSERT_NE(o, nullptr);
        auto p = (*o)["position"];
        double x = 0, y = 0;
        ASSERT_TRUE(cam.project(
            {p[0].get<float>(), p[1].get<float>() + v.height, p[2].get<float>()}, x, y));
        double x0 = x - v.halfWidth, x1 = x + v.halfWidth, y0 = y - v.halfHeight,
               y1 = y + v.halfHeight;
        EXPECT_GT(share(img, x0, y0, x1, y1, v.own), 0.2) << "at " << x << ", " << y;
        EXPECT_EQ(share(img, x0, y0, x1, y1, v.other), 0);
    }

    double horizon = cam.horizon();
    ASSERT_GT(horizon, 0.2);
    ASSERT_LT(horizon, 0.8);
    EXPECT_GT(share(img, 0, 0, 1, horizon - 0.02, sky), 0.95) << "sky above the horizon";
    EXPECT_EQ(share(img, 0, horizon + 0.012, 1, 1, horizonSky), 0) << "no sky below it";
    EXPECT_GT(share(img, 0.8, horizon + 0.012, 1, horizon + 0.08, grassGreen), 0.9)
        << "grass up to the horizon at the open right";
}

} // namespace
} // namespace lh::test
