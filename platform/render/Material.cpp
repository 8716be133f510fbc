/*
 * Holds one process-wide table of materials that fills as names are asked for. Map entries never
 * move, so a returned reference outlives later insertions.
 */
#include "platform/render/Material.h"

namespace lh {

namespace {
// Built on first call, whichever caller comes first.
std::map<std::string, Material, std::less<>>& table() {
    static std::map<std::string, Material, std::less<>> t;
    return t;
}
} // namespace

Material& Materials::get(std::string_view name) {
    auto& t = table();
    auto it = t.find(name);
    if (it == t.end()) {
        it = t.emplace(std::string(name), Material{}).first;
        it->second.name = std::string(name);
    }
    return it->second;
}

const std::map<std::string, Material, std::less<>>& Materials::all() {
    return table();
}

} // namespace lh
