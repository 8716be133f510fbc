#pragma once

// Parsed scene files. Internal to the platform layer: it carries the JSON library's values.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"

namespace lh {

struct ComponentDesc {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    nlohmann::json fields; // field name -> value, checked when the scene is built
};

struct ObjectDesc {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position;
    Vec3 euler;
    Vec3 scale = Vec3::one();
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
    bool templateRoot = false; // references below it are relative to it
    std::string file;          // where it was read, for messages
};

struct SceneDesc {
    std::string name;
    std::string file;
    std::vector<ObjectDesc> roots;
};

} // namespace lh
