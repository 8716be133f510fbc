#pragma once

#include <map>
#include <string>

namespace lh {

// The build's configuration file (assets/config.json): sections of named values.
struct ConfigValue {
    bool isString = false;
    std::string text; // the string, or the value as written when it is not one
};

struct ConfigSection {
    std::map<std::string, ConfigValue, std::less<>> values;
    std::string error; // why the section could not be read; empty when it was
};

// Reads {"<section>": {"key": value, ...}} from the file; never throws.
ConfigSection readConfigSection(const std::string& file, const std::string& section);

} // namespace lh
