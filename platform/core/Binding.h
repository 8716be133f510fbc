#pragma once

#include "platform/core/Arg.h"
#include "platform/core/Ref.h"

namespace lh {

struct TypeInfo;
struct OpInfo;

// A widget's call of an operation by name on a component of a target object, as the scene
// file states it: {"target": "Manager", "call": "GamePlayManager.Pause_Button", "arg": 1}.
struct Binding {
    Ref<SceneObject> target;
    const TypeInfo* type = nullptr;
    const OpInfo* op = nullptr;
    Arg arg; // fixed argument; when empty, the widget's own value is passed (sliders)

    // Calls the operation on the first component of the type on the target; true if it ran.
    bool fire(const Arg& widgetValue = {}) const;
};

// A template object by name, cloned with Engine::instantiate.
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
};

} // namespace lh
