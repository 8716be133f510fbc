#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/desktop/WindowRun.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

// Shell helpers for a driver: wait for a control of the open screen to be shown (the screens
// write where each shown control is drawn to layout.txt when LONGHAUL_SCREEN_LAYOUT names it),
// scroll the wheel until one is (once another is), click one with the real pointer, press a
// real key. The first step that fails ends the driver and fails the run.
const char* kDriverHelpers = R"(
set -e
win=$(xdotool search --sync --name 'Long Haul' | head -1)
shown() { i=0; until grep -q "^$1 " layout.txt 2>/dev/null; do
  i=$((i+1)); [ $i -gt 300 ] && echo "driver: $1 never shown" >&2 && return 1; sleep 0.1; done; }
scrollTo() { shown "$2" || return 1; i=0; until grep -q "^$1 " layout.txt; do
  i=$((i+1)); [ $i -gt 30 ] && echo "driver: $1 not scrolled to" >&2 && return 1
  xdotool mousemove --window $win 640 360 click 5; sleep 0.3; done
  # Shown at the edge may still be cut off: two steps more (the list stops at its end).
  xdotool click 5 click 5; sleep 0.6; }
click() { shown "$1" || return 1
  set -- $(grep "^$1 " layout.txt | head -1 | awk '{print int($2+$4/2), int($3+$5/2)}')
  xdotool mousemove --window $win $1 $2; sleep 0.4
  xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.4; }
press() { xdotool key --window $win "$1"; sleep 0.4; }
)";

class UiWindowSettings : public WindowTest {
  protected:
    std::string config(const std::string& name) { return dir / ("config/longhaul/" + name); }
    std::string read(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    WindowRun run(const std::string& args, const std::string& driver = "") {
        fs::remove(dir / "layout.txt");
        return runWindowDriven(dir, args, driver.empty() ? "" : kDriverHelpers + driver,
                               "LONGHAUL_SCREEN_LAYOUT=" + (dir / "layout.txt"));
    }
};

// The menu's frame-rate counter, at the top in the middle, red to green by the rate.
double counterShare(const ImageRgba& img) {
    return sharePx(img, 590, 8, 100, 30, [](Rgb c) {
        return c.b < 0.3f && c.r + c.g > 0.75f && c.r + c.g > 3 * c.b + 0.5f;
    });
}

// A setting changed by real clicks on the settings screen is saved, and the next run starts
// with it: the frame-rate counter, off by default, is drawn.
TEST_F(UiWindowSettings, ASettingChangedOnTheScreenHoldsAfterARestart) {
    script(R"([{"at": 0.5, "screenshot": "before.png"},
               {"at": 0.6, "call": "DesktopScreens.OpenSettings"},
               {"at": 10, "dump": "end"}])");
    WindowRun r = run("--script script.json --dump dump.json", "click showFps\nclick Close\n");
    ASSERT_EQ(r.code, 0) << r.err;
    ImageRgba before = shot("before.png");
    ASSERT_EQ(before.width, 1280) << r.err;
    EXPECT_LT(counterShare(before), 0.005) << "no counter by default";
    auto saved = nlohmann::json::parse(read(config("settings.json")));
    EXPECT_EQ(saved["format"], 1);
    EXPECT_EQ(saved["showFps"], true) << saved.dump();
    EXPECT_EQ(saved["vsync"], true) << "the other settings as they were";

    script(R"([{"at": 1, "screenshot": "after.png"}])");
    r = run("--script script.json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(counterShare(shot("after.png")), 0.02) << "the counter is drawn after a restart";
}

// Whether the kit playground's character was jumping in a snapshot.
bool jumping(const nlohmann::json& snap) {
    nlohmann::json j = dumpedField(snap, "Character", "ThirdPersonController", "IsJumping");
    return j.is_boolean() && j.get<bool>();
}

// A key rebound on the controls screen by a real click and a real key press drives its input
// in the same run and after a restart: "Jump" moved from Space to J makes the kit playground's
// character jump on J, and Space no longer does.
TEST_F(UiWindowSettings, ARebindingIsUsedAtOnceAndAfterARestart) {
    // Taps of J until well after the driver is done, however slow the machine: J drives
    // nothing until it is bound, so any jump on J is the rebinding at work.
    std::string actions = R"([{"at": 0.5, "call": "DesktopScreens.OpenControls"},
                              {"at": 4.9, "dump": "before"})";
    for (int t = 5; t <= 11; t += 2)
        actions += ", {\"at\": " + std::to_string(t) +
                   ", \"key\": \"J\"}, {\"at\": " + std::to_string(t) + ".3, \"dump\": \"afterJ" +
                   std::to_string(t) + "\"}";
    script(actions + "]");
    WindowRun r = run("--scene Kit_Playground --script script.json --dump dump.json",
                      "click Jump/Space\npress j\nshown Jump/J\nclick Close\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto saved = nlohmann::json::parse(read(config("controls.json")));
    EXPECT_EQ(saved.size(), 1u) << "only the changed input is written: " << saved.dump();
    EXPECT_EQ(saved["Jump"]["positive"], (nlohmann::json{"J", "pad:a"})) << saved.dump();
    nlohmann::json d = dump();
    EXPECT_FALSE(jumping(d["snapshots"]["before"]));
    bool jumped = false;
    for (int t = 5; t <= 11; t += 2)
        jumped |= jumping(d["snapshots"]["afterJ" + std::to_string(t)]);
    EXPECT_TRUE(jumped) << "J jumps in the same run";

    script(R"([{"at": 2, "key": "Space"}, {"at": 2.3, "dump": "afterSpace"},
               {"at": 3.5, "key": "J"}, {"at": 3.8, "dump": "afterJ"}])");
    r = run("--scene Kit_Playground --script script.json --dump dump.json");
    ASSERT_EQ(r.code, 0) << r.err;
    d = dump();
    EXPECT_FALSE(jumping(d["snapshots"]["afterSpace"])) << "Space is no longer Jump";
    EXPECT_TRUE(jumping(d["snapshots"]["afterJ"])) << "J is, after a restart";
}

// The window losing its focus (here: hidden and shown again) pauses a level as its pause button
// does, unless the setting says not to.
TEST_F(UiWindowSettings, LosingTheFocusPausesALevelUnlessSetOff) {
    for (bool pauses : {true, false}) {
        SCOPED_TRACE(pauses ? "default" : "set off");
        fs::remove(dir / "ready.png");
        fs::create_directories(dir / "config/longhaul");
        std::ofstream(config("settings.json"))
            << "{\"format\": 1, \"pauseOnFocusLoss\": " << (pauses ? "true" : "false") << "}";
        script(R"([{"at": 1.5, "dump": "before"}, {"at": 1.6, "screenshot": "ready.png"},
                   {"at": 6, "dump": "after"}])");
        WindowRun r = run("--scene 3rd_Scene --level 1 --mode 1 --script script.json --dump "
                          "dump.json",
                          "until [ -s ready.png ]; do sleep 0.1; done; sleep 0.3\n"
                          "xdotool windowfocus $win; sleep 0.3\n"
                          "xdotool windowunmap $win; sleep 0.5; xdotool windowmap $win\n");
        ASSERT_EQ(r.code, 0) << r.err;
        nlohmann::json d = dump();
        EXPECT_FALSE(dumpedShown(d["snapshots"]["before"], "Canvas/PauseUI"));
        EXPECT_EQ(dumpedShown(d["snapshots"]["after"], "Canvas/PauseUI"), pauses);
    }
}

// A corrupt settings file: the game starts on the defaults with one line naming the file, and
// the file is kept aside.
TEST_F(UiWindowSettings, ACorruptSettingsFileStartsOnTheDefaults) {
    fs::create_directories(dir / "config/longhaul");
    std::ofstream(config("settings.json")) << "{\"format\": 1, \"showFps\": tru";
    script(R"([{"at": 1, "screenshot": "menu.png"}])");
    WindowRun r = run("--script script.json");
    ASSERT_EQ(r.code, 0) << r.err;
    int lines = 0;
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);)
        lines += line.find("settings.json") != std::string::npos;
    EXPECT_EQ(lines, 1) << r.err;
    EXPECT_NE(r.err.find("default settings"), std::string::npos) << r.err;
    int kept = 0;
    for (auto& e : fs::directory_iterator(dir / "config/longhaul"))
        kept += e.path().filename().string().rfind("settings.json.corrupt-", 0) == 0;
    EXPECT_EQ(kept, 1);
    ImageRgba img = shot("menu.png");
    EXPECT_EQ(img.width, 1280) << "the default window size";
    EXPECT_EQ(img.height, 720);
    EXPECT_LT(counterShare(img), 0.005);
}

} // namespace
} // namespace lh::test
