#pragma once

#include <string>
#include <variant>

namespace lh {

// The argument of an operation called by name (widget bindings, scripts, delayed calls).
using Arg = std::variant<std::monostate, bool, int, float, std::string>;

enum class ArgKind { None, Bool, Int, Float, String };

std::string describe(const Arg& a);

} // namespace lh
