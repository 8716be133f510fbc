#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/render/gl/ImageFile.h"

#include "tests/support/GameRun.h"

namespace lh::test {

// The window program under a virtual X server with Mesa's software renderer, as CI runs it.
struct WindowRun {
    int code = -1;
    std::string out, err;
};

// The program in `dir` with `args`, and `driver`, a shell script run beside it on its display
// (real X input by xdotool); the run ends when the program does. `env` is more of the
// program's environment ("NAME=value ..."). Its settings and controls files are in
// <dir>/config/longhaul, so no run reads or writes the user's own.
inline WindowRun runWindowDriven(const TempDir& dir, const std::string& args,
                                 const std::string& driver, const std::string& env = "") {
    const std::string game = env +
                             " LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 "
                             "SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" +
                             (dir / "config") + " " + std::string(LONGHAUL_BINARY) + " --store " +
                             (dir / "store.db") + " " + args + " >" + (dir / "out.txt") + " 2>" +
                             (dir / "err.txt");
    // The game's own exit code is kept apart: xvfb-run's status also fails when it cannot
    // clean up its folder, which says nothing of the game.
    std::ofstream(dir / "run.sh") << game << (driver.empty() ? "\n" : " &\ngame=$!\n") << driver
                                  << (driver.empty() ? "" : "\nwait $game\n") << "echo $? >"
                                  << (dir / "code.txt") << "\n";
    std::string cmd =
        "cd " + dir.path() + " && xvfb-run -a -s '-screen 0 1280x720x24' sh " + (dir / "run.sh");
    int status = std::system(cmd.c_str());
    WindowRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::ifstream code(dir / "code.txt"); code) code >> r.code;
    std::ifstream out(dir / "out.txt"), err(dir / "err.txt");
    r.out.assign(std::istreambuf_iterator<char>(out), {});
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    return r;
}

inline WindowRun runWindow(const TempDir& dir, const std::string& args) {
    return runWindowDriven(dir, args, "");
}

struct Rgb {
    float r, g, b;
};

// The share of pixels in a rectangle (fractions of the image) that pass a test.
inline double share(const ImageRgba& img, double x0, double y0, double x1, double y1,
                    const std::function<bool(Rgb)>& test) {
    int ax = int(x0 * img.width), ay = int(y0 * img.height);
    int bx = int(x1 * img.width), by = int(y1 * img.height);
    long hits = 0, all = 0;
    for (int y = std::max(ay, 0); y < std::min(by, img.height); ++y)
        for (int x = std::max(ax, 0); x < std::min(bx, img.width); ++x) {
            const uint8_t* p = img.at(x, y);
            hits += test({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f});
            ++all;
        }
    return all ? double(hits) / double(all) : 0;
}

// The same for a rectangle in pixels.
inline double sharePx(const ImageRgba& img, double x, double y, double w, double h,
                      const std::function<bool(Rgb)>& test) {
    return share(img, x / img.width, y / img.height, (x + w) / img.width, (y + h) / img.height,
                 test);
}

// Sky: blue above red and green, bright.
inline bool sky(Rgb c) {
    return c.b > 0.6f && c.b > c.r + 0.08f && c.b >= c.g;
}
// The first truck's red paint, lit or in shade.
inline bool truckRed(Rgb c) {
    return c.r > 0.25f && c.r > 1.8f * c.g && c.r > 1.8f * c.b;
}
inline bool grassGreen(Rgb c) {
    return c.g > c.r && c.g > c.b + 0.05f;
}

// A frame that is one colour (nothing drawn) fails every scene check.
inline double distinctColours(const ImageRgba& img) {
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < img.pixels.size(); i += 4 * 97) {
        uint32_t c = uint32_t(img.pixels[i] >> 4) << 8 | uint32_t(img.pixels[i + 1] >> 4) << 4 |
                     uint32_t(img.pixels[i + 2] >> 4);
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    return double(seen.size());
}

// A script of a screenshot ("drivingT.png") and a snapshot ("tT") every 2 s from `from` to `to`
// seconds, for runs where the autopilot boards and drives.
inline std::string drivingShots(int from, int to) {
    std::string actions = "[";
    for (int t = from; t <= to; t += 2)
        actions += std::string(t > from ? ", " : "") + "{\"at\": " + std::to_string(t) +
                   ", \"screenshot\": \"driving" + std::to_string(t) +
                   ".png\"}, {\"at\": " + std::to_string(t) + ".05, \"dump\": \"t" +
                   std::to_string(t) + "\"}";
    return actions + "]";
}

// The first of those shots taken while `path` was shown and the boarding's black cover was not;
// its time in seconds, or -1.
inline int firstDrivingShot(const nlohmann::json& dump, int from, int to, const char* path) {
    for (int t = from; t <= to; t += 2) {
        const nlohmann::json& snap = dump["snapshots"]["t" + std::to_string(t)];
        auto shown = [&](const char* p) {
            const nlohmann::json* o = snap.is_null() ? nullptr : dumpedObject(snap, p);
            return o && (*o)["activeInHierarchy"].get<bool>();
        };
        if (shown(path) && !shown("Canvas/DarkScreen")) return t;
    }
    return -1;
}

// A dumped scene camera: where a world point lands in its picture, as fractions of the image
// (x right, y down), and where the horizon crosses it.
struct DumpedCamera {
    Vec3 position;
    Quat rotation;
    float fieldOfView = 60; ///< degrees, vertical
    float aspect = 1280.0f / 720.0f;

    // The camera at `path` in a snapshot, with its Camera component's field of view.
    static DumpedCamera from(const nlohmann::json& snap, const std::string& path) {
        DumpedCamera c;
        const nlohmann::json* o = dumpedObject(snap, path);
        if (!o) return c;
        c.position = vec((*o)["position"]);
        c.rotation = Quat::euler(vec((*o)["rotation"]));
        nlohmann::json fov = dumpedField(snap, path, "Camera", "fieldOfView");
        if (fov.is_number()) c.fieldOfView = fov.get<float>();
        return c;
    }
    static Vec3 vec(const nlohmann::json& a) {
        return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
    }
    // False behind the camera.
    bool project(Vec3 world, double& x, double& y) const {
        Vec3 p = rotation.inverse() * (world - position);
        if (p.z <= 0.1f) return false;
        double t = std::tan(fieldOfView * 3.14159265358979 / 360.0);
        x = 0.5 + 0.5 * p.x / (p.z * t * aspect);
        y = 0.5 - 0.5 * p.y / (p.z * t);
        return true;
    }
    // The height in the picture of the horizon straight ahead.
    double horizon() const {
        Vec3 f = rotation * Vec3::forward();
        double x = 0, y = 0.5;
        project(position + Vec3{f.x, 0, f.z}.normalized() * 100000.0f, x, y);
        return y;
    }
};

// A window test's folder, its script and its screenshots (copied to $LONGHAUL_KEEP_SHOTS when
// that is set, to look at them).
class WindowTest : public ::testing::Test {
  protected:
    ImageRgba shot(const std::string& name) {
        ImageRgba img = readImage(dir / name);
        if (img.width > 0 && std::getenv("LONGHAUL_KEEP_SHOTS"))
            std::filesystem::copy_file(dir / name,
                                       std::string(std::getenv("LONGHAUL_KEEP_SHOTS")) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        return img;
    }
    void script(const std::string& text) { std::ofstream(dir / "script.json") << text; }
    nlohmann::json dump(const std::string& name = "dump.json") {
        return nlohmann::json::parse(std::ifstream(dir / name));
    }
    TempDir dir{"lh-window"};
};

} // namespace lh::test
