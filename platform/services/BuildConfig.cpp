/*
 * Reads one section of a JSON file into text values and reports a failure through the error field.
 */
#include "platform/services/BuildConfig.h"

#include "platform/scene/JsonFile.h"

namespace lh {

ConfigSection readConfigSection(const std::string& file, const std::string& section) {
    ConfigSection out;
    nlohmann::json j;
    if (!readJsonFile(file, j, out.error)) return out;
    if (!j.is_object() || !j.contains(section) || !j[section].is_object()) {
        out.error = section + ": expected an object";
        return out;
    }
    // The string "5" becomes {true, 5} and the number 5 becomes {false, 5}.
    for (auto& [key, v] : j[section].items())
        out.values[key] =
            v.is_string() ? ConfigValue{true, v.get<std::string>()} : ConfigValue{false, v.dump()};
    return out;
}

} // namespace lh
