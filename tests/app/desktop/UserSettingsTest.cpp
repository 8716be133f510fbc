#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/desktop/ConfigFile.h"
#include "app/desktop/UserSettings.h"

#include "tests/support/GameRun.h"

namespace lh::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> keptAside(const TempDir& dir, const std::string& name) {
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind(name + ".corrupt-", 0) == 0)
            found.push_back(e.path().filename().string());
    return found;
}

// Every setting changed from its default survives a save and a load.
TEST(UserSettings, EverySettingSurvivesASaveAndALoad) {
    TempDir dir("lh-settings");
    UserSettings s;
    s.fullscreen = true;
    s.windowSize = 2;
    s.vsync = false;
    s.frameRateCap = 90;
    s.musicVolume = 0.3f;
    s.effectsVolume = 0.55f;
    s.steeringSensitivity = 1.5f;
    s.showFps = true;
    s.qualityScale = true;
    s.minimap = false;
    s.pauseOnFocusLoss = false;
    s.quality = int(RenderQuality::Preset::Custom);
    s.renderScale = 0.6f;
    s.shadows = int(RenderQuality::Shadows::Low);
    ASSERT_NE(s, UserSettings{});
    // Into a folder that does not exist yet, as on a first run.
    const std::string path = dir / "longhaul/settings.json";
    std::string error;
    ASSERT_TRUE(saveUserSettings(path, s, error)) << error;
    SettingsLoad back = loadUserSettings(path);
    EXPECT_EQ(back.message, "");
    EXPECT_EQ(back.settings, s) << settingsText(back.settings);
    auto j = nlohmann::json::parse(std::ifstream(path));
    EXPECT_EQ(j["format"], 1);
    EXPECT_EQ(j["shadows"], "low");
    EXPECT_EQ(j["windowSize"], "1920x1080");
    EXPECT_EQ(j["musicVolume"], 0.3);
    // Nothing is left beside it by the write.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "longhaul"), {}), 1);
}

TEST(UserSettings, AMissingFileIsTheDefaultsWithoutAWord) {
    TempDir dir("lh-settings");
    SettingsLoad l = loadUserSettings(dir / "settings.json");
    EXPECT_EQ(l.message, "");
    EXPECT_EQ(l.settings, UserSettings{});
    EXPECT_TRUE(l.settings.pauseOnFocusLoss);
    EXPECT_EQ(l.settings.width(), 1280);
    EXPECT_EQ(l.settings.height(), 720);
}

// A file that is not a settings file at all: one line naming it and why, the defaults, and the
// file kept aside (not lost) so a fresh one can be written.
TEST(UserSettings, ABadFileGivesTheDefaultsAndIsKeptAside) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path, const TempDir& dir)> make;
        const char* says;
    };
    auto text = [](std::string t) {
        return [t](const std::string& path, const TempDir&) { std::ofstream(path) << t; };
    };
    const std::vector<Case> cases = {
        {"not JSON", text("fullscreen = yes\n"), "not JSON"},
        {"empty", text(""), "not JSON"},
        {"cut short", text("{\"format\": 1, \"vsync\": fal"), "not JSON"},
        {"not UTF-8", text("{\"format\": 1, \"x\": \"\xff\xfe\"}"), "not JSON"},
        {"an array", text("[1, 2, 3]"), "expected an object, got an array"},
        {"no format", text("{\"vsync\": false}"), "no \"format\": 1"},
        {"a later format", text("{\"format\": 2, \"vsync\": false}"), "format 2"},
        {"format as text", text("{\"format\": \"1\"}"), "format \"1\""},
        {"nested deep", text(std::string(1000, '[') + std::string(1000, ']')), "nested deeper"},
        {"huge", text("{\"format\": 1, \"pad\": \"" + std::string(100000, 'x') + "\"}"),
         "larger than the limit of 64 KiB"},
        {"a symbolic link",
         [](const std::string& path, const TempDir& dir) {
             std::ofstream(dir / "elsewhere.json") << "{\"format\": 1, \"vsync\": false}";
             fs::create_symlink(dir / "elsewhere.json", path);
         },
         "a symbolic link"},
        {"a folder", [](const std::string& path, const TempDir&) { fs::create_directory(path); },
         "a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("lh-settings");
        const std::string path = dir / "settings.json";
        c.make(path, dir);
        SettingsLoad l = loadUserSettings(path);
        EXPECT_EQ(l.settings, UserSettings{});
        EXPECT_NE(l.message.find(c.says), std::string::npos) << l.message;
        EXPECT_NE(l.message.find(path), std::string::npos) << l.message;
        EXPECT_EQ(l.message.find('\n'), std::string::npos) << "one line: " << l.message;
        EXPECT_NE(l.message.find("default settings"), std::string::npos) << l.message;
        std::vector<std::string> kept = keptAside(dir, "settings.json");
        ASSERT_EQ(kept.size(), 1u) << l.message;
        EXPECT_NE(l.message.find(kept[0]), std::string::npos) << "the line names the kept file";
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << "the bad file moved aside";
        // The next save writes a good file where the bad one was.
        std::string error;
        ASSERT_TRUE(saveUserSettings(path, UserSettings{}, error)) << error;
        EXPECT_EQ(loadUserSettings(path).message, "");
    }
    // The link's target is the player's own file: moving the link aside leaves it as it was.
    TempDir dir("lh-settings");
    std::ofstream(dir / "elsewhere.json") << "{\"format\": 1}";
    fs::create_symlink(dir / "elsewhere.json", dir / "settings.json");
    loadUserSettings(dir / "settings.json");
    EXPECT_TRUE(fs::is_regular_file(dir / "elsewhere.json"));
}

// A good file with some bad values keeps the good ones; the one line names each bad key, and
// the file stays where it is (the next save rewrites it whole).
TEST(UserSettings, BadValuesKeepTheirDefaultsAndTheRestIsTaken) {
    TempDir dir("lh-settings");
    const std::string path = dir / "settings.json";
    std::ofstream(path) << R"({"format": 1, "vsync": false, "musicVolume": 7,
        "fullscreen": "yes", "shadows": "ultra", "frameRateCap": 2.5, "showFps": true,
        "windowSize": "1600x900", "steeringSensitivity": -1, "someday": {"a": 1}})";
    SettingsLoad l = loadUserSettings(path);
    UserSettings want;
    want.vsync = false;
    want.showFps = true;
    want.windowSize = 1;
    EXPECT_EQ(l.settings, want) << settingsText(l.settings);
    for (const char* key :
         {"musicVolume", "fullscreen", "shadows", "frameRateCap", "steeringSensitivity"})
        EXPECT_NE(l.message.find(key), std::string::npos) << key << ": " << l.message;
    EXPECT_NE(l.message.find("got 7"), std::string::npos) << l.message;
    EXPECT_EQ(l.message.find("someday"), std::string::npos) << "unknown keys are ignored";
    EXPECT_EQ(l.message.find("vsync"), std::string::npos) << l.message;
    EXPECT_EQ(l.message.find('\n'), std::string::npos) << l.message;
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(keptAside(dir, "settings.json").empty());
}

// A preset stands for its render scale and shadows; setting either by hand picks the preset
// they match, else "custom".
TEST(UserSettings, APresetSetsTheQualityItStandsFor) {
    const SettingField* preset = nullptr;
    const SettingField* scale = nullptr;
    for (const SettingField& f : settingFields()) {
        if (std::string(f.key) == "quality") preset = &f;
        if (std::string(f.key) == "renderScale") scale = &f;
    }
    ASSERT_TRUE(preset && scale);
    using P = RenderQuality::Preset;
    using S = RenderQuality::Shadows;
    UserSettings s;
    s.quality = int(P::Low);
    settingChanged(s, *preset);
    EXPECT_EQ(s.renderScale, 0.5f);
    EXPECT_EQ(s.shadows, int(S::Off));
    s.renderScale = 0.75f;
    s.shadows = int(S::Low);
    settingChanged(s, *scale);
    EXPECT_EQ(s.quality, int(P::Default));
    s.renderScale = 0.6f;
    settingChanged(s, *scale);
    EXPECT_EQ(s.quality, int(P::Custom));
    EXPECT_EQ(s.renderQuality().renderScale, 0.6f);

    // In a file the preset wins over the values written beside it.
    TempDir dir("lh-settings");
    std::ofstream(dir / "settings.json")
        << R"({"format": 1, "quality": "low", "renderScale": 1, "shadows": "high"})";
    SettingsLoad l = loadUserSettings(dir / "settings.json");
    EXPECT_EQ(l.message, "");
    EXPECT_EQ(l.settings.renderScale, 0.5f);
    EXPECT_EQ(l.settings.shadows, int(S::Off));
}

TEST(UserSettings, AWriteThatCannotHappenSaysWhy) {
    TempDir dir("lh-settings");
    fs::create_directory(dir / "settings.json");
    std::string error;
    EXPECT_FALSE(saveUserSettings(dir / "settings.json", UserSettings{}, error));
    EXPECT_NE(error.find("settings.json"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "settings.json"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1) << "no temporary left";
}

TEST(UserSettings, TheFolderFollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/somewhere/", 1);
    EXPECT_EQ(configDir(), "/tmp/somewhere/longhaul");
    setenv("XDG_CONFIG_HOME", "relative/path", 1); // not absolute: ignored, as XDG says
    EXPECT_EQ(configDir(), std::string(std::getenv("HOME")) + "/.config/longhaul");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace lh::test
