/*
 * Turns the layer JSON into 32 names and a collision matrix, then answers lookups from name to
 * number and back. load and loadDefault both end in fromJson, where the table's rules are checked.
 * Names are read before the "ignore" pairs, because the pairs are resolved through them.
 */
#include "platform/physics/Layers.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/core/Printable.h"
#include "platform/scene/JsonFile.h"

#ifndef LONGHAUL_ASSETS_DIR
// Must be a string literal: loadDefault joins it to the file name at compile time.
#define LONGHAUL_ASSETS_DIR "assets"
#endif

namespace lh::physics {

LayerTable::LayerTable() {
    names_[0] = "Default";
}

LayerTable LayerTable::fromJson(std::string_view text) {
    // The false turns off the parser's exceptions; bad text gives a discarded value, reported here
    // as a PhysicsError.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw PhysicsError("layers", "not valid JSON");
    if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_object())
        throw PhysicsError("layers", "expected an object \"layers\" mapping numbers to names");
    LayerTable t;
    // Drops the constructor's "Default", so the text has to name layer 0 itself. Left in place, it
    // would make the text's own "Default" a duplicate.
    t.names_[0].clear();
    for (const auto& [key, value] : doc["layers"].items()) {
        int n = -1;
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
        // The whole key must be a number: "8x" stops at the x and is refused, "-1" parses but
        // fails the range.
        if (ec != std::errc() || end != key.data() + key.size() || n < 0 || n >= kLayerCount)
            throw PhysicsError("layers." + key, "layer number must be 0..31");
        if (!value.is_string() || value.get<std::string>().empty())
            throw PhysicsError("layers." + key, "layer name must be a non-empty string");
        std::string name = value.get<std::string>();
        // Sees the names stored so far, so of two equal names the later one is reported.
        if (t.find(name) >= 0)
            throw PhysicsError("layers." + key, "duplicate name \"" + name + "\"");
        t.names_[n] = std::move(name);
    }
    if (t.names_[0] != "Default") throw PhysicsError("layers.0", "layer 0 must be \"Default\"");
    if (doc.contains("ignore")) {
        const auto& pairs = doc["ignore"];
        if (!pairs.is_array()) throw PhysicsError("ignore", "expected a list of layer-name pairs");
        for (size_t i = 0; i < pairs.size(); ++i) {
            const auto& p = pairs[i];
            std::string field = "ignore[" + std::to_string(i) + "]";
            if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
                throw PhysicsError(field, "expected a pair of layer names");
            int a = t.find(p[0].get<std::string>()), b = t.find(p[1].get<std::string>());
            // When both names are unknown, the first is the one reported.
            if (a < 0 || b < 0)
                throw PhysicsError(field, "unknown layer name \"" +
                                              printable(p[a < 0 ? 0 : 1].get<std::string>()) +
                                              "\"");
            t.collisions_.set(a, b, false);
        }
    }
    return t;
}

LayerTable LayerTable::load(const std::string& path) {
    nlohmann::json doc;
    std::string error;
    if (!readJsonFile(path, doc, error))
        throw PhysicsError("layers", printable(path) + ": " + error);
    return fromJson(doc.dump());
}

LayerTable LayerTable::loadDefault() {
    return load(LONGHAUL_ASSETS_DIR "/layers.json");
}

int LayerTable::find(std::string_view name) const {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (names_[i] == name) return i;
    return -1;
}

int LayerTable::layer(std::string_view name) const {
    int n = find(name);
    if (n < 0) throw PhysicsError("layer \"" + std::string(name) + "\"", "unknown layer name");
    return n;
}

// The reference points into the table and must not outlive it.
const std::string& LayerTable::name(int layer) const {
    if (layer < 0 || layer >= kLayerCount)
        throw PhysicsError("layer", "must be in 0..31, got " + std::to_string(layer));
    return names_[layer];
}

uint32_t LayerTable::maskFromNames(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    // layer throws on an unknown name, so a misspelt one cannot quietly drop out of the mask. An
    // empty list gives 0.
    for (std::string_view n : names)
        mask |= layerBit(layer(n));
    return mask;
}

} // namespace lh::physics
