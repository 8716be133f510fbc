#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "platform/render/gl/ImageFile.h"

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

// The window program under a virtual X server with Mesa's software renderer, as CI runs it.
struct WindowRun {
    int code = -1;
    std::string out, err;
};

WindowRun runWindow(const TempDir& dir, const std::string& args) {
    std::string cmd = "cd " + dir.path() +
                      " && LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 SDL_AUDIODRIVER=dummy "
                      "xvfb-run -a -s '-screen 0 1280x720x24' " +
                      std::string(LONGHAUL_BINARY) + " --store " + (dir / "store.db") + " " + args +
                      " >" + (dir / "out.txt") + " 2>" + (dir / "err.txt");
    int status = std::system(cmd.c_str());
    WindowRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream out(dir / "out.txt"), err(dir / "err.txt");
    r.out.assign(std::istreambuf_iterator<char>(out), {});
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    return r;
}

struct Rgb {
    float r, g, b;
};

// The share of pixels in a rectangle (fractions of the image) that pass a test.
double share(const ImageRgba& img, double x0, double y0, double x1, double y1,
             const std::function<bool(Rgb)>& test) {
    int ax = int(x0 * img.width), ay = int(y0 * img.height);
    int bx = int(x1 * img.width), by = int(y1 * img.height);
    long hits = 0, all = 0;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            const uint8_t* p = img.at(x, y);
            hits += test({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f});
            ++all;
        }
    return all ? double(hits) / double(all) : 0;
}

// Sky: blue above red and green, bright.
bool sky(Rgb c) {
    return c.b > 0.6f && c.b > c.r + 0.08f && c.b >= c.g;
}
// The first truck's red paint, lit or in shade.
bool truckRed(Rgb c) {
    return c.r > 0.25f && c.r > 1.8f * c.g && c.r > 1.8f * c.b;
}
bool grassGreen(Rgb c) {
    return c.g > c.r && c.g > c.b + 0.05f;
}

// A frame that is one colour (nothing drawn) fails every scene check.
double distinctColours(const ImageRgba& img) {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < img.pixels.size(); i += 4 * 97) {
        uint32_t c = uint32_t(img.pixels[i] >> 4) << 8 | uint32_t(img.pixels[i + 1] >> 4) << 4 |
                     uint32_t(img.pixels[i + 2] >> 4);
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    return double(seen.size());
}

class UiWindowRender : public ::testing::Test {
  protected:
    ImageRgba shot(const std::string& name) {
        ImageRgba img = readImage(dir / name);
        if (img.width > 0 && std::getenv("LONGHAUL_KEEP_SHOTS"))
            fs::copy_file(dir / name, std::string(std::getenv("LONGHAUL_KEEP_SHOTS")) + "/" + name,
                          fs::copy_options::overwrite_existing);
        return img;
    }
    void script(const std::string& text) { std::ofstream(dir / "script.json") << text; }
    TempDir dir{"lh-window"};
};

// A script clicks through the menu into level 1 in the window; the showroom and the intro are
// drawn with the chosen truck in view.
TEST_F(UiWindowRender, MenuShowroomAndIntroShowTheTruck) {
    script(R"([
      {"at": 0.5, "click": "Canvas/Main_Panel/Play"},
      {"at": 1.0, "click": "Canvas/Truck_S_Panel/Truck1Button"},
      {"at": 2.0, "screenshot": "showroom.png"},
      {"at": 2.5, "click": "Canvas/Truck_S_Panel/DoneButton"},
      {"at": 3.0, "click": "Canvas/Mode_Panel/ModeOne"},
      {"at": 3.5, "click": "Canvas/Levels_Panel/Lvl1"},
      {"at": 9.5, "screenshot": "intro.png"},
      {"at": 9.6, "dump": "intro"}
    ])");
    WindowRun r = runWindow(dir, "--script script.json --dump dump.json");
    ASSERT_EQ(r.code, 0) << r.err;
    auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    EXPECT_EQ(dump["snapshots"]["intro"]["scene"]["name"], "3rd_Scene")
        << "the clicks reached the level";

    ImageRgba show = shot("showroom.png");
    ASSERT_EQ(show.width, 1280) << r.err;
    ASSERT_EQ(show.height, 720);
    EXPECT_GT(distinctColours(show), 12);
    EXPECT_GT(share(show, 0.3, 0.35, 0.7, 0.8, truckRed), 0.05)
        << "the red truck is in the middle of the showroom";

    ImageRgba intro = shot("intro.png");
    ASSERT_EQ(intro.width, 1280);
    EXPECT_GT(distinctColours(intro), 12);
    EXPECT_GT(share(intro, 0, 0, 1, 0.15, sky), 0.3) << "sky at the top";
    EXPECT_GT(share(intro, 0, 0.5, 1, 1, grassGreen), 0.2) << "ground below";
    EXPECT_GT(share(intro, 0, 0, 1, 1, truckRed), 0.001) << "the truck is in the shot";
}

// The autopilot drives level 1 in the window: the chase camera shows the truck from behind
// under the sky, and the minimap in the top right corner shows the truck's icon at its centre.
TEST_F(UiWindowRender, DrivingShowsTheTruckAndTheMinimap) {
    // Shots over the stretch where the autopilot drives to the loading bay; the first taken
    // while the driving canvas is shown is checked.
    std::string actions = "[";
    for (int t = 18; t <= 28; t += 2)
        actions += std::string(t > 18 ? ", " : "") + "{\"at\": " + std::to_string(t) +
                   ", \"screenshot\": \"driving" + std::to_string(t) +
                   ".png\"}, {\"at\": " + std::to_string(t) + ".05, \"dump\": \"t" +
                   std::to_string(t) + "\"}";
    script(actions + "]");
    WindowRun r = runWindow(dir, "--scene 3rd_Scene --level 1 --mode 1 --autoplay --seconds 28.2 "
                                 "--script script.json --dump dump.json");
    ASSERT_NE(r.code, 2) << r.err;
    auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    std::string name;
    for (int t = 18; t <= 28 && name.empty(); t += 2) {
        const nlohmann::json& snap = dump["snapshots"]["t" + std::to_string(t)];
        const nlohmann::json* drive =
            snap.is_null() ? nullptr : dumpedObject(snap, "MainDriveCanvas");
        if (drive && (*drive)["activeInHierarchy"].get<bool>())
            name = "driving" + std::to_string(t) + ".png";
    }
    ASSERT_FALSE(name.empty()) << "not driving between 18 and 28 s: " << r.err;
    fs::copy_file(dir / name, dir / "driving.png");

    ImageRgba img = shot("driving.png");
    ASSERT_EQ(img.width, 1280) << r.err;
    EXPECT_GT(share(img, 0, 0, 0.6, 0.15, sky), 0.5) << "sky at the top";
    EXPECT_GT(share(img, 0.3, 0.3, 0.7, 0.9, truckRed), 0.05) << "the truck ahead of the camera";
    // The minimap: 30% of the height, 16 px from the top right corner, framed in near black.
    int side = int(720 * 0.3f);
    double x0 = (1280.0 - 16 - side) / 1280, y0 = 16.0 / 720;
    double x1 = (1280.0 - 16) / 1280, y1 = (16.0 + side) / 720;
    auto frame = [](Rgb c) { return c.r < 0.12f && c.g < 0.12f && c.b < 0.12f; };
    EXPECT_GT(share(img, x0 - 2.0 / 1280, y0 + 0.05, x0 - 0.5 / 1280, y1 - 0.05, frame), 0.9)
        << "the minimap's frame";
    double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    auto icon = [](Rgb c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.3f; };
    // The truck's icon is drawn exactly while its component is enabled.
    std::string snap = "t" + name.substr(7, name.size() - 11);
    bool shown = dumpedObject(dump["snapshots"][snap], "Truck") &&
                 dumpedField(dump["snapshots"][snap], "Truck", "MinimapIcon", "icon").is_string();
    bool enabled = false;
    for (auto& c : (*dumpedObject(dump["snapshots"][snap], "Truck"))["components"])
        if (c["type"] == "MinimapIcon") enabled = c["enabled"].get<bool>();
    ASSERT_TRUE(shown);
    double iconShare = share(img, cx - 0.01, cy - 0.02, cx + 0.01, cy + 0.02, icon);
    if (enabled)
        EXPECT_GT(iconShare, 0.1) << "the truck's icon at the minimap's centre";
    else
        EXPECT_EQ(iconShare, 0) << "no icon while the truck's icon component is disabled";
    auto road = [](Rgb c) {
        return std::abs(c.r - c.g) < 0.05f && std::abs(c.g - c.b) < 0.05f && c.r < 0.45f;
    };
    EXPECT_GT(share(img, cx - 0.01, y0 + 0.01, cx + 0.01, y1 - 0.01, road), 0.2)
        << "the road runs through the minimap from bottom to top";
}

// Bad runs end with one clear line instead of a crash: a screenshot file of another kind.
TEST_F(UiWindowRender, ScreenshotOfAnUnknownKindIsRefused) {
    script(R"([{"at": 0.1, "screenshot": "menu.jpg"}])");
    WindowRun r = runWindow(dir, "--script script.json");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("menu.jpg"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(".png or .ppm"), std::string::npos) << r.err;
}

// Level 7 with the truck driving: the benchmark mode times frames once the driving camera is
// drawn and prints their mean and 99th percentile.
TEST_F(UiWindowRender, BenchmarkTimesDrivingFrames) {
    WindowRun r = runWindow(dir, "--scene 3rd_Scene --level 7 --mode 1 --autoplay "
                                 "--bench-frames 30");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("bench: 30 frames at 1280x720: mean "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("p99 "), std::string::npos) << r.out;
}

} // namespace
} // namespace lh::test
