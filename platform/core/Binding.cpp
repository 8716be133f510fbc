/*
 * Finds the live target and its component anew at each firing, then runs the operation through the
 * engine's guard.
 */
#include "platform/core/Binding.h"

#include "platform/core/Engine.h"

namespace lh {

bool Binding::fire(const Arg& widgetValue) const {
    if (!type || !op) return false;
    SceneObject* o = target.get();
    if (!o) return false;
    Component* c = o->getComponent(*type);
    if (!c) return false;
    // Index 0 is std::monostate, meaning no fixed argument.
    const Arg& a = arg.index() != 0 ? arg : widgetValue;
    Engine::current().guarded(*c, op->name.c_str(), [&] { op->invoke(*c, a); });
    return true;
}

} // namespace lh
