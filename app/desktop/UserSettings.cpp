/*
 * Turns the player's settings into JSON text and back, checking values on the way in. The table in
 * settingFields() ties a file key to a member of UserSettings and its bounds or choices; reading,
 * writing and preset handling work from that table. Loading starts from default settings, lets
 * take() overwrite the members whose values pass, and then lets the preset settle render scale and
 * shadows. What was wrong with a file comes back as text in the result.
 */
#include "app/desktop/UserSettings.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/desktop/ConfigFile.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"

namespace lh {

using nlohmann::json;

namespace {

constexpr int kFormat = 1;

using Preset = RenderQuality::Preset;
using Shadows = RenderQuality::Shadows;

std::vector<const char*> sizeNames() {
    std::vector<const char*> names;
    for (const WindowSize& w : kWindowSizes)
        names.push_back(w.name);
    return names;
}

// A value as a message shows it, short.
std::string shown(const json& v) {
    // The replace handler matters: a strict dump throws on invalid UTF-8, and this runs while an
    // error message is being built.
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    // 37 characters plus the three dots make 40, the longest text that passes uncut.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return printable(text);
}

// Empty when `v` is a good value for `f` (and then stored into `s`), else what is wrong.
std::string take(UserSettings& s, const SettingField& f, const json& v) {
    // Choices are tested first because such a field also holds an int member; further down, its
    // name would be refused as not being an integer.
    if (!f.choices.empty()) {
        std::string expected = "one of";
        // The list of names grows while the search runs, so it is complete only when nothing
        // matched. "big" for shadows gives: expected one of "off", "low", "high", got "big".
        for (size_t i = 0; i < f.choices.size(); ++i) {
            expected += std::string(i ? ", \"" : " \"") + f.choices[i] + "\"";
            if (v.is_string() && v.get<std::string>() == f.choices[i]) {
                s.*std::get<int UserSettings::*>(f.member) = int(i);
                return {};
            }
        }
        return "expected " + expected + ", got " + shown(v);
    }
    if (auto b = std::get_if<bool UserSettings::*>(&f.member)) {
        if (!v.is_boolean()) return "expected true or false, got " + shown(v);
        s.** b = v.get<bool>();
        return {};
    }
    auto range = [&](const char* kind) {
        return std::string("expected ") + kind + " in " + numberText(float(f.min)) + ".." +
               numberText(float(f.max)) + ", got " + shown(v);
    };
    if (auto i = std::get_if<int UserSettings::*>(&f.member)) {
        // The bounds are compared as doubles before the value is narrowed to int, so 5000000000 is
        // refused instead of wrapping round. A number written as 60.0 is not an integer here and
        // is refused too.
        if (!v.is_number_integer() || v.get<double>() < f.min || v.get<double>() > f.max)
            return range("an integer");
        s.** i = v.get<int>();
        return {};
    }
    // A value that is no number becomes NAN, which the finite test below turns into the same range
    // message. Whole numbers pass, so a volume may be written as 1.
    double d = v.is_number() ? v.get<double>() : NAN;
    if (!std::isfinite(d) || d < f.min || d > f.max) return range("a number");
    s.*std::get<float UserSettings::*>(f.member) = float(d);
    return {};
}

} // namespace

RenderQuality UserSettings::renderQuality() const {
    // The member values go along as the custom part, which matters when the preset is Custom.
    return qualityOf(Preset(quality), {renderScale, Shadows(shadows)});
}

int UserSettings::width() const {
    // The clamp keeps an index outside the table from reading past it: -1 gives the first size, 9
    // the last.
    return kWindowSizes[std::clamp(windowSize, 0, int(std::size(kWindowSizes)) - 1)].width;
}
int UserSettings::height() const {
    return kWindowSizes[std::clamp(windowSize, 0, int(std::size(kWindowSizes)) - 1)].height;
}

const std::vector<SettingField>& settingFields() {
    using U = UserSettings;
    using Member = decltype(SettingField::member);
    auto flag = [](const char* key, const char* label, const char* group, bool U::*m) {
        return SettingField{key, label, group, Member(m), 0, 0, {}};
    };
    // `m` is auto so that one helper takes int and float members; its type decides which
    // alternative the variant holds, and so how take() checks the value.
    auto number = [](const char* key, const char* label, const char* group, auto m, double min,
                     double max) {
        return SettingField{key, label, group, Member(m), min, max, {}};
    };
    auto choice = [](const char* key, const char* label, const char* group, int U::*m,
                     std::vector<const char*> names) {
        return SettingField{key, label, group, Member(m), 0, 0, std::move(names)};
    };
    // Built once, on the first call, so the returned reference stays good. The order of names in a
    // choice is part of its meaning: take() stores the position, and the quality and shadows
    // positions are cast straight to Preset and Shadows.
    static const std::vector<SettingField> fields = {
        flag("fullscreen", "Fullscreen", "Display", &U::fullscreen),
        choice("windowSize", "Window size", "Display", &U::windowSize, sizeNames()),
        flag("vsync", "Vertical sync", "Display", &U::vsync),
        number("frameRateCap", "Frame rate cap (0: none)", "Display", &U::frameRateCap, 0, 360),
        flag("showFps", "Show frame rate", "Display", &U::showFps),
        flag("minimap", "Minimap", "Display", &U::minimap),
        flag("pauseOnFocusLoss", "Pause when the window loses focus", "Display",
             &U::pauseOnFocusLoss),
        number("musicVolume", "Music volume", "Sound", &U::musicVolume, 0, 1),
        number("effectsVolume", "Effects volume", "Sound", &U::effectsVolume, 0, 1),
        number("steeringSensitivity", "Steering sensitivity", "Driving", &U::steeringSensitivity,
               0.25, 2),
        choice("quality", "Quality preset", "Quality", &U::quality,
               {"low", "default", "high", "custom"}),
        number("renderScale", "Render scale", "Quality", &U::renderScale, 0.5, 1),
        choice("shadows", "Shadows", "Quality", &U::shadows, {"off", "low", "high"}),
        flag("qualityScale", "Lower the resolution as the game asks", "Quality", &U::qualityScale),
    };
    return fields;
}

void settingChanged(UserSettings& s, const SettingField& f) {
    const std::string key = f.key;
    if (key == "quality") {
        // Custom stands for no values of its own, so the present render scale and shadows stay.
        if (Preset(s.quality) == Preset::Custom) return;
        RenderQuality q = qualityOf(Preset(s.quality), {});
        s.renderScale = q.renderScale;
        s.shadows = int(q.shadows);
    } else if (key == "renderScale" || key == "shadows") {
        // Starts from Custom and is replaced when a preset has exactly this pair. The exact float
        // comparison works for values that came from a preset, since those were copied unchanged.
        s.quality = int(Preset::Custom);
        for (Preset p : {Preset::Low, Preset::Default, Preset::High}) {
            RenderQuality q = qualityOf(p, {});
            if (q.renderScale == s.renderScale && int(q.shadows) == s.shadows) s.quality = int(p);
        }
    }
}

SettingsLoad loadUserSettings(const std::string& path) {
    SettingsLoad out;
    ConfigRead file = readConfigFile(path);
    // No file is the normal first run: defaults and an empty message, with nothing set aside.
    if (file.status == ConfigRead::Status::Missing) return out;
    const std::string instead = "using the default settings";
    if (file.status == ConfigRead::Status::Bad) {
        out.message = refuseBadFile(path, file.problem, instead);
        return out;
    }
    const json& j = file.value;
    auto format = j.find("format");
    // The tests run from left to right: the key must exist before it is dereferenced, and be an
    // integer before get(), which throws on a string.
    if (format == j.end() || !format->is_number_integer() || format->get<int64_t>() != kFormat) {
        std::string problem = format == j.end()
                                  ? "not a settings file (no \"format\": 1)"
                                  : "format " + shown(*format) + " is not one this game reads";
        out.message = refuseBadFile(path, problem, instead);
        return out;
    }
    std::string bad;
    for (const SettingField& f : settingFields()) {
        auto it = j.find(f.key);
        if (it == j.end()) continue;
        // take() leaves the member untouched when it refuses a value, so the default from `out`
        // survives and the other keys still load.
        if (std::string why = take(out.settings, f, *it); !why.empty())
            bad += std::string(bad.empty() ? "" : "; ") + f.key + ": " + why;
    }
    // A preset stands for its render scale and shadows, whatever the file says beside it.
    for (const SettingField& f : settingFields())
        if (std::string(f.key) == "quality") settingChanged(out.settings, f);
    // Bad values do not make the file bad: it stays in place, unlike the cases above that go
    // through refuseBadFile().
    if (!bad.empty()) out.message = printable(path) + ": " + bad + " (these keep their defaults)";
    return out;
}

std::string settingsText(const UserSettings& s) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // The ordered object keeps keys as inserted, so "format" comes first and the rest follow the
    // table.
    j["format"] = kFormat;
    for (const SettingField& f : settingFields()) {
        // Choice fields come before the general case, or their index would be written as a number,
        // which take() refuses on the next load.
        if (!f.choices.empty()) {
            int i = s.*std::get<int UserSettings::*>(f.member);
            j[f.key] = f.choices[size_t(std::clamp(i, 0, int(f.choices.size()) - 1))];
        } else if (auto m = std::get_if<float UserSettings::*>(&f.member)) {
            // Three decimals, so 0.3 is written as 0.3 and read back as the same float.
            j[f.key] = std::round(double(s.**m) * 1000) / 1000;
        } else {
            // What remains is bool or int, and the JSON type follows the member's type.
            std::visit([&](auto m) { j[f.key] = s.*m; }, f.member);
        }
    }
    return j.dump(2) + "\n";
}

bool saveUserSettings(const std::string& path, const UserSettings& s, std::string& error) {
    return writeConfigFile(path, settingsText(s), error);
}

} // namespace lh
