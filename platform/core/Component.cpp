/*
 * Connects a component to the engine: it holds a handle from construction to destruction, reports
 * changes of its enabled flag, checks its references through the reflection table and passes timed
 * work to the scheduler. type_ and object_ start null and are filled in after construction, which
 * is why several functions test them. Routines and delayed calls are kept by the current engine's
 * scheduler, not here, so using them needs a live engine.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace lh {

Component::Component() : handle_(HandleTable::get().add(this)) {}

Component::~Component() {
    HandleTable::get().remove(handle_);
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    // Set before the engine is told, because onEnabledChanged reads the flag to choose between
    // onEnable and onDisable.
    enabled_ = on;
    // A component not yet on an object only stores the flag.
    if (object_ && Engine::exists()) Engine::current().onEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::startRoutine(Routine r) {
    // An inactive object cannot run routines, as its deactivation would have ended them.
    if (destroyed_ || !object_ || !object_->activeInHierarchy()) {
        Log::error("cannot start a routine on " + (type_ ? type_->name : std::string("?")) +
                   " of inactive object \"" + (object_ ? object_->path() : std::string()) + "\"");
        return;
    }
    Engine::current().scheduler().start(*this, std::move(r));
}

std::vector<std::string> Component::unsetReferences() {
    std::vector<std::string> out;
    if (!type_) return out;
    for (const FieldInfo& f : type_->fields) {
        if (f.isStatic || (f.kind != FieldKind::ObjectRef && f.kind != FieldKind::ComponentRef))
            continue;
        // Resolving the handle, not just testing it for a value, also catches references to
        // something already destroyed.
        if (!HandleTable::get().resolve(f.refHandle(f.address(this)))) out.push_back(f.name);
    }
    return out;
}

std::vector<std::string> Component::missingRequirements() {
    std::vector<std::string> out;
    if (!type_) return out;
    auto set = [](const FieldInfo& f, void* addr) {
        return HandleTable::get().resolve(f.refHandle(addr)) != nullptr;
    };
    for (const FieldInfo& f : type_->fields) {
        if (!f.required || f.isStatic) continue;
        void* addr = f.address(this);
        // A required reference that is set falls through to the list test and adds nothing.
        if (f.isReference() && !set(f, addr)) {
            out.push_back(type_->name + "." + f.name + " is not set");
        } else if (f.kind == FieldKind::List && f.element->isReference()) {
            // Each unresolved entry adds 1 to unset. Three entries with one unresolved give 1 and
            // are reported, and so is an empty list; either way the field gets one message.
            size_t n = f.listSize(addr), unset = 0;
            for (size_t i = 0; i < n; ++i)
                unset += !set(*f.element, f.listAt(addr, i));
            if (n == 0 || unset)
                out.push_back(type_->name + "." + f.name + " has unset entries or none");
        }
    }
    // object_ is dereferenced here, so a component whose type has needs must be attached first. A
    // needed type that is not in the registry counts as missing.
    for (std::type_index t : type_->needs) {
        const TypeInfo* need = TypeRegistry::get().find(t);
        if (!need || !object_->getComponent(*need))
            out.push_back(type_->name + " needs a " +
                          (need ? need->name : std::string("registered")) +
                          " component on its object");
    }
    return out;
}

void Component::stopAllRoutines() {
    Engine::current().scheduler().stopAll(*this);
}

void Component::invoke(std::string_view op, float delay) {
    // Goes through the repeating call with interval 0, so both share the lookup and its error.
    invokeRepeating(op, delay, 0);
}

void Component::invokeRepeating(std::string_view op, float delay, float interval) {
    // Looked up now, so an unknown name is logged at the call and not after the delay.
    const OpInfo* o = type_ ? type_->op(op) : nullptr;
    if (!o) {
        Log::error("delayed call of unknown operation \"" + std::string(op) + "\" on " +
                   (type_ ? type_->name : std::string("?")));
        return;
    }
    Engine::current().scheduler().invoke(*this, *o, delay, interval);
}

bool Component::isInvoking(std::string_view op) const {
    return Engine::current().scheduler().isInvoking(*this, op);
}

void Component::cancelInvoke(std::string_view op) {
    Engine::current().scheduler().cancelInvoke(*this, op);
}

} // namespace lh
