#include "game_flow/ExternalPages.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/services/Url.h"

namespace lh {

using nlohmann::json;

ExternalPages ExternalPages::read(const std::string& file) {
    ExternalPages out;
    std::ifstream in(file);
    if (!in) {
        Log::error(file + ": cannot read the file; the rating, all_games and privacy_policy pages "
                          "open nothing");
        return out;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    json j = json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("pages") || !j["pages"].is_object()) {
        Log::error(file + (j.is_discarded() ? ": not valid JSON" : ": pages: expected an object") +
                   "; the rating, all_games and privacy_policy pages open nothing");
        return out;
    }
    const json& pages = j["pages"];
    for (std::string_view key : kKeys) {
        std::string where = file + ": pages." + std::string(key);
        auto it = pages.find(key);
        if (it == pages.end()) {
            Log::error(where + ": missing; that page opens nothing");
        } else if (!it->is_string() || !Url::isHttps(it->get<std::string>())) {
            Log::error(where + ": " + it->dump() +
                       " is not an https address; that page opens nothing");
        } else {
            out.addresses.emplace(key, it->get<std::string>());
        }
    }
    return out;
}

std::string ExternalPages::address(std::string_view key) const {
    auto it = addresses.find(key);
    return it == addresses.end() ? std::string() : it->second;
}

} // namespace lh
