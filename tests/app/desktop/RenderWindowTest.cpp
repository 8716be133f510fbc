#include <gtest/gtest.h>

#include <SDL.h>
#include <filesystem>

#include "platform/render/RenderError.h"
#include "platform/render/gl/GlProgramBuild.h"
#include "tests/app/desktop/WindowRun.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

class UiWindowRender : public WindowTest {};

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
    // while the driving canvas is shown, after the boarding's cover, is checked.
    script(drivingShots(18, 28));
    WindowRun r = runWindow(dir, "--scene 3rd_Scene --level 1 --mode 1 --autoplay --seconds 28.2 "
                                 "--script script.json --dump dump.json");
    ASSERT_NE(r.code, 2) << r.err;
    auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    int at = firstDrivingShot(dump, 18, 28, "MainDriveCanvas");
    ASSERT_GE(at, 0) << "not driving between 18 and 28 s: " << r.err;
    std::string name = "driving" + std::to_string(at) + ".png";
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
    std::string snap = "t" + std::to_string(at);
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

    // Seen from behind, the tail lamps under the truck's bed are red. The snapshot is three
    // frames after the shot; the chase camera keeps its place behind the truck meanwhile.
    const nlohmann::json& shotFrame = dump["snapshots"][snap];
    DumpedCamera cam = DumpedCamera::from(shotFrame, "DriveCam");
    const nlohmann::json& truck = *dumpedObject(shotFrame, "Truck");
    Vec3 pos = DumpedCamera::vec(truck["position"]);
    Quat turn = Quat::euler(DumpedCamera::vec(truck["rotation"]));
    auto cream = [](Rgb c) { return c.r > 0.6f && c.g > 0.85f * c.r && c.b > 0.4f && c.b < c.g; };
    for (float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side);
        double x = 0, y = 0;
        ASSERT_TRUE(cam.project(pos + turn * Vec3{side, 0.95f, -4.65f}, x, y));
        double w = 8.0 / 1280, h = 4.0 / 720;
        EXPECT_GT(share(img, x - w, y - h, x + w, y + h, truckRed), 0.5) << x << ", " << y;
        EXPECT_EQ(share(img, x - w, y - h, x + w, y + h, cream), 0);
    }
}

// Bad runs end with one clear line instead of a crash: a screenshot file of another kind.
TEST_F(UiWindowRender, ScreenshotOfAnUnknownKindIsRefused) {
    script(R"([{"at": 0.1, "screenshot": "menu.jpg"}])");
    WindowRun r = runWindow(dir, "--script script.json");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("menu.jpg"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(".png or .ppm"), std::string::npos) << r.err;
}

// A looks file with a mistake stops the window's start with one line naming the file, the
// material and the field.
TEST_F(UiWindowRender, ABadMaterialStopsTheStart) {
    fs::create_directories(dir / "assets");
    for (auto& e : fs::directory_iterator(LONGHAUL_ASSETS_DIR))
        if (e.path().filename() != "materials.json")
            fs::create_directory_symlink(e.path(), dir / "assets" / e.path().filename());
    std::ofstream(dir / "assets/materials.json")
        << R"({"format": 1, "materials": {"Tyre": {"color": [0.1, 0.1]}}})";
    WindowRun r = runWindow(dir, "--assets " + (dir / "assets"));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "longhaul: " + (dir / "assets") +
                         "/materials.json: materials.Tyre.color: expected [r, g, b] or [r, g, b, "
                         "a], each a number from 0 to 1\n");
}

// A shader that does not build is refused with the first line of the GL's log.
TEST_F(UiWindowRender, AShaderThatDoesNotBuildIsOneMessage) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* w =
        SDL_CreateWindow("shaders", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(w) << SDL_GetError();
    SDL_GLContext gl = SDL_GL_CreateContext(w);
    ASSERT_TRUE(gl) << SDL_GetError();
    const std::string vs = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const std::string fs = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    struct Case {
        const char* what;
        std::string vertex, fragment, message;
    } cases[] = {
        {"a fragment stage that does not compile", vs,
         "#version 330 core\nout vec4 c;\nvoid main() { c = undeclared; }\n",
         "shader probe: the fragment stage does not compile: "},
        {"a vertex stage that does not compile", "#version 330 core\nvoid main() { nope }\n", fs,
         "shader probe: the vertex stage does not compile: "},
        {"stages that do not link",
         "#version 330 core\nout vec3 v;\nvoid main() { v = vec3(1.0); "
         "gl_Position = vec4(0.0); }\n",
         "#version 330 core\nin vec4 v;\nout vec4 c;\nvoid main() { c = v; }\n",
         "shader probe: does not link: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            buildProgram("probe", c.vertex, c.fragment);
            ADD_FAILURE() << "built";
        } catch (const RenderError& e) {
            std::string m = e.what();
            EXPECT_EQ(m.rfind(c.message, 0), 0u) << m;
            EXPECT_GT(m.size(), c.message.size() + 5) << "the log's first line follows: " << m;
            EXPECT_EQ(m.find('\n'), std::string::npos) << m;
        }
    }
    EXPECT_NO_THROW(buildProgram("probe", vs, fs));
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(w);
    SDL_Quit();
}

// Level 7 with the truck driving: the benchmark times frames that draw the world through the
// driving camera, at each preset with and without the widgets, and says how long the start took.
TEST_F(UiWindowRender, BenchmarkTimesDrivingFramesAtEachPreset) {
    WindowRun r = runWindow(dir, "--scene 3rd_Scene --level 7 --mode 1 --autoplay "
                                 "--bench-frames 4");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(r.out.rfind("startup: window +", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(", first frame shown +"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bench: 1280x720, LP_NUM_THREADS=2, load average "), std::string::npos)
        << r.out;
    for (const char* preset : {"low", "default", "high"})
        for (const char* widgets : {"off", "on"}) {
            std::string line = std::string("bench: ") + preset + " preset, widgets " + widgets +
                               ": 4 frames at 1280x720: mean ";
            size_t at = r.out.find(line);
            ASSERT_NE(at, std::string::npos) << line << "\n" << r.out;
            std::string rest = r.out.substr(at, r.out.find('\n', at) - at);
            EXPECT_NE(rest.find(", p50 "), std::string::npos) << rest;
            EXPECT_NE(rest.find(", p99 "), std::string::npos) << rest;
            EXPECT_EQ(rest.find(" 0 instances"), std::string::npos)
                << "the world is drawn: " << rest;
        }
}

} // namespace
} // namespace lh::test
