#pragma once

// Names in asset files (templates, scenes of the build list) resolve inside their folder only.
// Internal to the platform layer.

#include <string>
#include <string_view>

namespace lh {

// Empty when `name` can name a file of a folder; otherwise why not (a folder part, "..", a
// leading dot, a control character).
std::string assetNameProblem(std::string_view name);

// Whether `file` (which may not exist) stays inside `folder` once links are followed.
bool staysInside(const std::string& folder, const std::string& file);

} // namespace lh
