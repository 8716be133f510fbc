#pragma once

// JSON files of the game (scenes, scripts, configuration) and the words messages use for their
// values. Internal to the platform layer and the programs.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace lh {

// Reads and parses a file within the limits of SceneLimits.h: a regular file of at most
// limits::kFileBytes, nested at most limits::kJsonDepth deep. On failure returns false with
// `error` saying why ("cannot read the file", "syntax error: parse error at line L, column C: ...",
// "not a regular file", the limit it exceeds). `bytes`, when given, receives the file's size.
bool readJsonFile(const std::string& path, nlohmann::json& out, std::string& error,
                  size_t* bytes = nullptr);
// The reading part alone: the file's text, within the file limits, or false with `error`.
bool readTextFile(const std::string& path, std::string& text, std::string& error);
// The same for text already in memory.
bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error);

// "a string", "an integer", "an array", ... for "expected X, got Y" messages.
const char* jsonKindName(const nlohmann::json& v);

} // namespace lh
