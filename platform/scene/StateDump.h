#pragma once

// The state of the scene as JSON, read off the reflection table. Internal to the platform layer
// and the programs.

#include <nlohmann/json.hpp>

namespace lh {

class Engine;
class SceneObject;
class Component;

nlohmann::json dumpObject(const SceneObject& o);
nlohmann::json dumpComponent(Component& c);
// time, scene, log, services, materials (name -> main texture) and objects.
nlohmann::json dumpEngine(Engine& e);

// Replaces every string and key that is not valid UTF-8 by its printable() form, so the dump can
// be written (the JSON writer refuses invalid text). Valid strings are left as they are.
void makeValidText(nlohmann::json& j);

} // namespace lh
