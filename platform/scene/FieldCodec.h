#pragma once

// Field values between scene files / dumps and component memory, read off the reflection table.
// Internal to the platform layer.

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/core/Reflection.h"

namespace lh {

// A bad field value; the caller adds file and object path.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Finds the object a reference path names; null when there is none.
using PathResolver = std::function<SceneObject*(const std::string& path)>;

void readField(const FieldInfo& f, void* addr, const nlohmann::json& v,
               const PathResolver& resolve);
nlohmann::json writeField(const FieldInfo& f, void* addr);
// What a value of the field looks like, with its range and unit: "a number within 0 to 1 (s)".
std::string describeField(const FieldInfo& f);
// A value of the kind (for the runner's "set" action and argument parsing).
Arg jsonToArg(const nlohmann::json& v);
nlohmann::json argToJson(const Arg& a);

} // namespace lh
