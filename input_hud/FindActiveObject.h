#pragma once

#include <string_view>

namespace lh {

class SceneObject;

// The first active object of the loaded scene with this name, depth first from the roots.
SceneObject* findActiveObjectNamed(std::string_view name);

} // namespace lh
