#pragma once

// Parsed scene files. Internal to the platform layer: it carries the JSON library's values.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Reflection.h"

namespace lh {

// One field value of a component as a file gives it.
struct FieldValue {
    const FieldInfo* info = nullptr;
    nlohmann::json value;
    // Where its reference paths start: climb this many template roots from the object (0: the
    // innermost template the object belongs to); climbing past the outermost one reaches the
    // scene's roots. A value written in the file that instances a template climbs one more.
    int scope = 0;
    const std::string* file = nullptr; // where it was written, for messages
};

struct ComponentDesc {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::map<std::string, FieldValue, std::less<>> fields; // checked when the scene is built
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
    bool templateRoot = false;         // the root of a template instance
    const std::string* file = nullptr; // where it was read, for messages
};

struct SceneDesc {
    std::string name;
    std::string file;
    std::vector<ObjectDesc> roots;
};

// The format of scene, template and build list files this build reads and writes.
constexpr int kSceneFormat = 1;

} // namespace lh
