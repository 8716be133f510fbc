#pragma once

// JSON files of the game (scenes, scripts, configuration) and the words messages use for their
// values. Internal to the platform layer and the programs.

#include <nlohmann/json.hpp>
#include <string>

namespace lh {

// Reads and parses a file. On failure returns false with `error` saying why ("cannot read the
// file", or "syntax error: parse error at line L, column C: ...").
bool readJsonFile(const std::string& path, nlohmann::json& out, std::string& error);

// "a string", "an integer", "an array", ... for "expected X, got Y" messages.
const char* jsonKindName(const nlohmann::json& v);

} // namespace lh
