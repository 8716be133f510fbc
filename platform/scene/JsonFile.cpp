#include "platform/scene/JsonFile.h"

#include <fstream>
#include <sstream>

namespace lh {

bool readJsonFile(const std::string& path, nlohmann::json& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        out = nlohmann::json::parse(ss.str());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message starts with its own tag; keep the part that says where.
        std::string what = e.what();
        auto p = what.find("parse error");
        error = "syntax error: " + (p == std::string::npos ? what : what.substr(p));
        return false;
    }
}

const char* jsonKindName(const nlohmann::json& v) {
    using T = nlohmann::json::value_t;
    switch (v.type()) {
    case T::null:
        return "null";
    case T::boolean:
        return "a bool";
    case T::number_integer:
    case T::number_unsigned:
        return "an integer";
    case T::number_float:
        return "a number";
    case T::string:
        return "a string";
    case T::array:
        return "an array";
    case T::object:
        return "an object";
    default:
        return "a value";
    }
}

} // namespace lh
