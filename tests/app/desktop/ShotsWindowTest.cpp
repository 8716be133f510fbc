#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/desktop/WindowRun.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

// A material's colour as lit: about the same hue at any brightness, in the sun or in the shade
// (where the sky's light tints it a little), not too dark.
std::function<bool(Rgb)> lit(Rgb ref) {
    float rs = ref.r + ref.g + ref.b;
    return [ref, rs](Rgb c) {
        float s = c.r + c.g + c.b;
        if (s < 0.3f * rs) return false;
        return std::abs(c.r / s - ref.r / rs) < 0.05f && std::abs(c.g / s - ref.g / rs) < 0.05f &&
               std::abs(c.b / s - ref.b / rs) < 0.05f;
    };
}

// What the truck carries in each level (its load's material colour), seen from the chase view
// once loaded; level 1 carries nothing and level 3's load is the car on the transporter.
struct Load {
    int level;
    Rgb colour;
};
const Load kLoads[] = {
    {2, {0.2f, 0.4f, 0.82f}},   {3, {0.15f, 0.64f, 0.6f}}, {4, {0.95f, 0.68f, 0.1f}},
    {5, {0.62f, 0.42f, 0.22f}}, {6, {0.45f, 0.3f, 0.16f}}, {7, {0.2f, 0.4f, 0.82f}},
    {8, {0.72f, 0.2f, 0.66f}},  {9, {0.12f, 0.62f, 0.6f}}, {10, {0.72f, 0.2f, 0.66f}},
};

// The object drawn from: the first active object with an enabled camera, in scene order.
std::string cameraIn(const nlohmann::json& snap) {
    for (const auto& o : snap["objects"]) {
        if (!o["activeInHierarchy"].get<bool>()) continue;
        for (const auto& c : o["components"])
            if (c["type"] == "Camera" && c["enabled"].get<bool>()) return o["path"];
    }
    return "";
}

bool shownIn(const nlohmann::json& snap, const std::string& path) {
    const nlohmann::json* o = dumpedObject(snap, path);
    return o && (*o)["activeInHierarchy"].get<bool>();
}

class UiWindowShots : public WindowTest, public ::testing::WithParamInterface<int> {};

// Black all over: a cover shown between shots.
bool black(const ImageRgba& img) {
    for (size_t i = 0; i < img.pixels.size(); i += 4 * 61)
        if (img.pixels[i] > 12 || img.pixels[i + 1] > 12 || img.pixels[i + 2] > 12) return false;
    return true;
}

// A level played by the autopilot in the window, stepped in exact frames and drawn only for a
// screenshot each second (uncompressed, as they are many) and a snapshot every other second: no
// picture is one flat colour but for a black cover while one is up, each part of the run is
// filmed by its own camera, and once loaded the truck's load is in the picture.
TEST_P(UiWindowShots, EverySecondHasAPictureAndTheLoadIsSeen) {
    const int level = GetParam();
    constexpr int kSeconds =
        198; // every level completes before; 99 snapshots, the most a run takes
    std::string actions = "[";
    for (int t = 1; t <= kSeconds; ++t) {
        std::string at = std::to_string(t) + ".5";
        if (t % 2 == 0)
            actions += ", {\"at\": " + at + ", \"dump\": \"t" + std::to_string(t) + "\"}";
        actions += std::string(t > 1 ? ", " : "") + "{\"at\": " + at + ", \"screenshot\": \"s" +
                   std::to_string(t) + ".ppm\"}";
    }
    script(actions + "]");
    WindowRun r = runWindow(dir, "--scene 3rd_Scene --level " + std::to_string(level) +
                                     " --mode 1 --autoplay --fast --script script.json "
                                     "--dump dump.json");
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json run = dump();

    const Load* load = nullptr;
    for (const Load& l : kLoads)
        if (l.level == level) load = &l;
    int shots = 0, loadedShots = 0, loadSeen = 0;
    std::map<std::string, int> parts; // each part of the run and the snapshots it had
    for (int t = 1; t <= kSeconds; ++t) {
        std::string name = "s" + std::to_string(t) + ".ppm";
        if (!fs::exists(dir / name)) break; // the level was complete
        SCOPED_TRACE("at " + std::to_string(t) + ".5 s");
        ImageRgba img = shot(name);
        ASSERT_EQ(img.width, 1280);
        ++shots;
        const nlohmann::json& snap = run["snapshots"]["t" + std::to_string(t)];
        bool covered = !snap.is_null() &&
                       (shownIn(snap, "Canvas/DarkScreen") || shownIn(snap, "Canvas/DarkScreen2"));
        bool flat = distinctColours(img) <= 12;
        if (snap.is_null()) {
            EXPECT_TRUE(!flat || black(img)) << "a flat picture";
            continue;
        }
        std::string cam = cameraIn(snap);
        EXPECT_TRUE(!flat || (covered && black(img))) << "a flat picture from \"" << cam << "\"";
        // The intro takes the first 15 s; level 3's first shot films its loading too.
        std::string part = t < 15 && cam.rfind("Intro/", 0) == 0           ? "intro"
                           : cam.find("/ParkingLights/BayCam") != cam.npos ? "bay"
                           : cam == "Intro/Shot1/TransporterCar"           ? "bay"
                           : cam.find("Finish") != cam.npos                ? "finish"
                                                                           : cam;
        ++parts[part];
        if (!load || covered) continue;
        // Loaded: level 3 from the car's drive onto the transporter, the others on the road
        // after their trailer is hitched or their cargo loaded.
        bool loaded = level == 3 ? shownIn(snap, "CarTransporter/LoadedCar")
                                 : shownIn(snap, "Truck/CargoGroup") ||
                                       shownIn(snap, "Truck/TrailerLevel2") ||
                                       shownIn(snap, "Truck/TrailerLevel4");
        if (!loaded || (level == 3 ? part != "bay" : cam != "DriveCam")) continue;
        ++loadedShots;
        // Around the load where the camera sees it: the car on the transporter, or the middle of
        // the truck's bed or trailer.
        DumpedCamera view = DumpedCamera::from(snap, cam);
        const nlohmann::json* vehicle =
            dumpedObject(snap, level == 3 ? "CarTransporter/LoadedCar" : "Truck");
        Vec3 at = DumpedCamera::vec((*vehicle)["position"]);
        if (level != 3) {
            Quat turn = Quat::euler(DumpedCamera::vec((*vehicle)["rotation"]));
            at = at + turn * (shownIn(snap, "Truck/CargoGroup") ? Vec3{0, 2.4f, -1.5f}
                                                                : Vec3{0, 1.9f, -8.8f});
        }
        double x = 0, y = 0;
        if (!view.project(at, x, y)) continue;
        double h =
            0.5 * 2.5 /
            (distance(at, view.position) * std::tan(view.fieldOfView * 3.14159265358979 / 360.0));
        double w = h / view.aspect;
        double sh =
            share(img, x - 1.5 * w, y - 1.5 * h, x + 1.5 * w, y + 1.5 * h, lit(load->colour));
        if (sh > 0.03) ++loadSeen;
    }
    EXPECT_GT(shots, 55) << "a run of at least a minute";
    EXPECT_GE(parts["intro"], 5) << "two intro shots";
    EXPECT_GE(parts["bay"], 4) << "the loading bay filmed by its own camera";
    EXPECT_GE(parts["finish"], 3) << "the delivery filmed by its own camera";
    EXPECT_EQ(parts[""], 0) << "no part of the run without a camera";
    if (load) {
        ASSERT_GE(loadedShots, 3);
        EXPECT_GE(loadSeen * 4, loadedShots * 3) << loadSeen << " of " << loadedShots;
    }
}

INSTANTIATE_TEST_SUITE_P(, UiWindowShots, ::testing::Range(1, 11),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

} // namespace
} // namespace lh::test
