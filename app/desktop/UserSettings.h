#pragma once

// The player's settings of the window (display, sound, steering, quality), kept between runs
// in a JSON file of their own; nothing of the progress store.

#include <string>
#include <variant>
#include <vector>

#include "platform/render/RenderQuality.h"

namespace lh {

struct UserSettings {
    bool fullscreen = false; ///< desktop fullscreen
    int windowSize = 0;      ///< index into kWindowSizes
    bool vsync = true;
    int frameRateCap = 0;          ///< frames per second, 0 for none
    float musicVolume = 1;         ///< 0..1, times the scene's own music volume
    float effectsVolume = 1;       ///< 0..1, times the scene's own effects volumes
    float steeringSensitivity = 1; ///< how fast the wheels turn, times the vehicle's own rate
    bool showFps = false;          ///< the scene's frame-rate counter
    bool minimap = true;
    bool pauseOnFocusLoss = true; ///< a level pauses, as its pause button does
    int quality = int(RenderQuality::Preset::High);
    float renderScale = 1; ///< 0.5..1
    int shadows = int(RenderQuality::Shadows::High);
    bool qualityScale = false; ///< the 3D view at the resolution a scene's scaler asks for

    RenderQuality renderQuality() const;
    int width() const;
    int height() const;
    bool operator==(const UserSettings&) const = default;
};

// Window sizes the settings offer, "WIDTHxHEIGHT" in the file.
struct WindowSize {
    int width, height;
    const char* name;
};
inline constexpr WindowSize kWindowSizes[] = {{1280, 720, "1280x720"},
                                              {1600, 900, "1600x900"},
                                              {1920, 1080, "1920x1080"},
                                              {2560, 1440, "2560x1440"}};

// One setting, declared once: the file's key, the screen's label and group, the member and its
// bounds. A field with choices is an int index into them, written as the choice's name.
struct SettingField {
    const char* key;
    const char* label;
    const char* group;
    std::variant<bool UserSettings::*, int UserSettings::*, float UserSettings::*> member;
    double min = 0, max = 0;
    std::vector<const char*> choices;
};

// Every setting, in the order the screen and the file show them.
const std::vector<SettingField>& settingFields();

// After `f` was changed by hand: a preset sets the render scale and shadows it stands for; a
// render scale or shadows set by hand make the preset the one they match, else "custom".
void settingChanged(UserSettings& s, const SettingField& f);

struct SettingsLoad {
    UserSettings settings;
    std::string message; ///< one line when the file was bad or had bad values; empty when fine
};

// Reads the file: missing, it is the defaults with no message. A file that is not a settings
// file at all (not JSON, not an object, no "format": 1, too large, a link or a folder) gives the
// defaults and is kept aside as <path>.corrupt-DATE-TIME. A good file with some bad values
// (wrong type, out of range, an unknown choice) keeps its good values and gives the others
// their defaults; the line names each bad key. Unknown keys are ignored.
SettingsLoad loadUserSettings(const std::string& path);

// The file's text: {"format": 1, key: value, ...}.
std::string settingsText(const UserSettings& s);
// Writes the file atomically; false with `error` set when it could not.
bool saveUserSettings(const std::string& path, const UserSettings& s, std::string& error);

} // namespace lh
