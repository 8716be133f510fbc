/*
 * Turns the text of a looks file into materials and copies them onto the shared ones in Materials.
 * Parsing is strict and fills a map of its own: an entry that fails a check throws through
 * Reader::bad, which names the place. Loading touches the shared materials only once the whole
 * text has passed, so a refused file changes none of them.
 */
#include "platform/render/MaterialFile.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Printable.h"
#include "platform/render/RenderError.h"

namespace lh {

using nlohmann::json;

namespace {

constexpr size_t kMaxBytes = 1 << 20; // far above any looks file; a bigger one is a mistake

struct Reader {
    const std::string& file;
    std::string entry;

    // Builds the place from what is known so far: entry road with field tiling reads
    // materials.road.tiling, without an entry the field stands alone, and with neither only the
    // file is named.
    [[noreturn]] void bad(const std::string& field, const std::string& what) const {
        std::string where = entry.empty() ? field : "materials." + printable(entry);
        if (!entry.empty() && !field.empty()) where += "." + field;
        throw RenderError(printable(file) + ": " + (where.empty() ? "" : where + ": ") + what);
    }
    // The range is tested on the double, because narrowing to float first could round a value just
    // above 1 down to 1.
    float unit(const json& v, const std::string& field) const {
        if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1)
            bad(field, "expected [r, g, b] or [r, g, b, a], each a number from 0 to 1");
        return v.get<float>();
    }
    bool flag(const json& v, const std::string& field) const {
        if (!v.is_boolean()) bad(field, "expected true or false");
        return v.get<bool>();
    }
};

} // namespace

std::map<std::string, Material> parseMaterialFile(std::string_view text, const std::string& file,
                                                  const std::string& texturesDir) {
    Reader r{file, {}};
    // With exceptions turned off, a syntax error comes back as a discarded value and so ends in a
    // RenderError too.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) r.bad("", "not a JSON object");
    for (auto& [key, v] : j.items())
        if (key != "format" && key != "materials") r.bad(printable(key), "not a field of the file");
    if (!j.contains("format") || j["format"] != 1) r.bad("format", "expected 1");
    if (!j.contains("materials") || !j["materials"].is_object())
        r.bad("materials", "expected an object of looks by material name");
    std::map<std::string, Material> out;
    for (auto& [name, look] : j["materials"].items()) {
        // Set before the checks below, so that their messages name this material.
        r.entry = name;
        if (name.empty()) r.bad("", "a material needs a name");
        if (!look.is_object()) r.bad("", "expected an object");
        Material m;
        m.name = name;
        for (auto& [field, v] : look.items()) {
            if (field == "mainTexture") {
                if (!v.is_string() || v.get<std::string>().empty())
                    r.bad(field, "expected a texture name");
                m.mainTexture = v.get<std::string>();
                std::string png = texturesDir + "/" + m.mainTexture + ".png";
                // An empty texturesDir skips the search for the picture.
                if (!texturesDir.empty() && !std::filesystem::is_regular_file(png))
                    r.bad(field, "no texture file " + printable(png));
            } else if (field == "color") {
                if (!v.is_array() || (v.size() != 3 && v.size() != 4))
                    r.bad(field, "expected [r, g, b] or [r, g, b, a], each a number from 0 to 1");
                m.color = {r.unit(v[0], field), r.unit(v[1], field), r.unit(v[2], field),
                           v.size() == 4 ? r.unit(v[3], field) : 1.0f};
            } else if (field == "tiling") {
                if (!v.is_number() || !(v.get<double>() > 0) || v.get<double>() > 1e6)
                    r.bad(field, "expected a number above 0");
                m.tiling = v.get<float>();
            } else if (field == "worldUV") {
                m.worldUV = r.flag(v, field);
            } else if (field == "castsShadows") {
                m.castsShadows = r.flag(v, field);
            } else if (field == "guide") {
                m.guide = r.flag(v, field);
            } else {
                r.bad(printable(field), "not a field of a material");
            }
        }
        out.emplace(name, std::move(m));
    }
    return out;
}

void loadMaterialFile(const std::string& assetsDir) {
    std::string path = assetsDir + "/materials.json";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    // On some platforms a directory opens without an error, so the stream's state alone does not
    // settle it.
    if (!in || std::filesystem::is_directory(path, ec))
        throw RenderError(printable(path) + ": cannot be read");
    // If the size cannot be read, file_size returns the largest possible value, so that file is
    // refused here too.
    if (std::filesystem::file_size(path, ec) > kMaxBytes)
        throw RenderError(printable(path) + ": larger than 1 MiB");
    std::ostringstream text;
    text << in.rdbuf();
    for (auto& [name, look] : parseMaterialFile(text.str(), path, assetsDir + "/textures")) {
        Material& m = Materials::get(name);
        // Picked before the assignment below overwrites the whole material, its texture included.
        // Assigning in place keeps references from Materials::get valid.
        std::string texture = m.mainTexture.empty() ? look.mainTexture : m.mainTexture;
        m = look;
        m.mainTexture = texture;
    }
}

} // namespace lh
