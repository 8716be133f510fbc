#include "platform/scene/LayerNames.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "platform/physics/Layers.h"

namespace lh {

namespace {

// Read once per assets folder; a missing or bad table leaves only "Default" (the scene library
// reports a bad one).
const physics::LayerTable& tableOf(const std::string& dir) {
    static std::map<std::string, physics::LayerTable> tables;
    static std::mutex m;
    std::lock_guard lock(m);
    auto it = tables.find(dir);
    if (it != tables.end()) return it->second;
    physics::LayerTable t;
    std::string path = dir + "/layers.json";
    try {
        if (std::filesystem::exists(path)) t = physics::LayerTable::load(path);
    } catch (const physics::PhysicsError&) {
    }
    return tables.emplace(dir, t).first->second;
}

} // namespace

int layerNamed(const std::string& assetsDir, std::string_view name) {
    return tableOf(assetsDir).find(name);
}

std::string layerName(const std::string& assetsDir, int layer) {
    return tableOf(assetsDir).name(layer);
}

} // namespace lh
