/*
 * Finds an object by name in the scene tree, passing over inactive branches.
 */
#include "input_hud/FindActiveObject.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace lh {

namespace {

SceneObject* findIn(SceneObject& o, std::string_view name) {
    // Ends the branch here, as nothing beneath an inactive object is active either.
    if (!o.activeInHierarchy()) return nullptr;
    if (o.name == name) return &o;
    for (SceneObject* c : o.children())
        if (SceneObject* f = findIn(*c, name)) return f;
    return nullptr;
}

} // namespace

SceneObject* findActiveObjectNamed(std::string_view name) {
    for (SceneObject* r : engine().roots())
        if (SceneObject* f = findIn(*r, name)) return f;
    return nullptr;
}

} // namespace lh
