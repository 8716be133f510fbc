#include "platform/services/BuildConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace lh {

ConfigSection readConfigSection(const std::string& file, const std::string& section) {
    ConfigSection out;
    std::ifstream in(file);
    if (!in) {
        out.error = "cannot read the file";
        return out;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded()) {
        out.error = "not valid JSON";
        return out;
    }
    if (!j.is_object() || !j.contains(section) || !j[section].is_object()) {
        out.error = section + ": expected an object";
        return out;
    }
    for (auto& [key, v] : j[section].items())
        out.values[key] =
            v.is_string() ? ConfigValue{true, v.get<std::string>()} : ConfigValue{false, v.dump()};
    return out;
}

} // namespace lh
