#pragma once

// Builds scene objects from parsed scene and template descriptions, before they join the engine.
// Internal to the platform layer.

#include "platform/core/SceneSource.h"

namespace lh {

struct SceneDesc;
struct ObjectDesc;

class SceneLoader {
  public:
    // Every object with its components and fields; references resolve among the staged objects
    // (from a template's root inside a template). Throws SceneError naming file, path and field.
    static StagedObjects scene(const SceneDesc& d);
    static StagedObjects templ(const ObjectDesc& d);

  private:
    struct Builder;
};

} // namespace lh
