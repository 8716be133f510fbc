#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

namespace lh {

class SceneObject;
class Collider;
struct Collision;
struct PointerEvent;
class DebugDraw;

// A behaviour attached to a scene object. The engine calls the hooks; every hook has an empty
// default so a type overrides only what it uses (and the loop skips types that don't).
class Component {
  public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    SceneObject& object() const { return *object_; }
    const TypeInfo& type() const { return *type_; }
    Handle handle() const { return handle_; }
    bool destroyed() const { return destroyed_; }

    template <class T> T* getComponent() const;
    // Names of this component's reference fields (not lists) that are unset or point at
    // something destroyed, read off the reflection table.
    std::vector<std::string> unsetReferences();
    // What this component lacks of what its reflection table requires: "Type.Field is not set"
    // for each unset required reference, "Type needs a C component on its object" for each
    // needed component. Empty when nothing is missing.
    std::vector<std::string> missingRequirements();

    // Starts a timed routine owned by this component; it runs to its first wait at once.
    void startRoutine(Routine r);
    void stopAllRoutines();
    // Delayed calls of one of this component's operations, by name, in scaled seconds.
    void invoke(std::string_view op, float delay);
    void invokeRepeating(std::string_view op, float delay, float interval);
    bool isInvoking(std::string_view op) const;
    void cancelInvoke(std::string_view op);

    // Hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {} // the pointer moved while pressed on this widget
    // The animation stage, after the state machines: the root-motion pass, then the IK pass.
    virtual void onAnimatorMove() {}
    virtual void onAnimatorIK(int /*layer*/) {}
    // Debug shapes, when the render server shows them (never headless).
    virtual void onDebugDraw(DebugDraw&) {}

  private:
    friend class Engine;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    Handle handle_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false; // onEnable ran without a matching onDisable
    bool destroyed_ = false;
    bool startQueued_ = false;
    uint64_t seq_ = 0; // creation order, ties execution order
};

template <class T> const TypeInfo& TypeRegistry::info() const {
    const TypeInfo* t = find(typeid(T));
    if (!t) unregistered(typeid(T).name());
    return *t;
}

template <class T> const TypeInfo& TypeRegistry::add(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>);
    if (const TypeInfo* t = existing(name, typeid(T))) return *t;
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(name);
    info->type = typeid(T);
    if constexpr (!std::is_abstract_v<T>)
        info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    using Base = Component;
    uint32_t h = 0;
    if constexpr (!std::is_same_v<decltype(&T::awake), decltype(&Base::awake)>) h |= HookAwake;
    if constexpr (!std::is_same_v<decltype(&T::onEnable), decltype(&Base::onEnable)>)
        h |= HookOnEnable;
    if constexpr (!std::is_same_v<decltype(&T::onDisable), decltype(&Base::onDisable)>)
        h |= HookOnDisable;
    if constexpr (!std::is_same_v<decltype(&T::start), decltype(&Base::start)>) h |= HookStart;
    if constexpr (!std::is_same_v<decltype(&T::update), decltype(&Base::update)>) h |= HookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), decltype(&Base::lateUpdate)>)
        h |= HookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), decltype(&Base::fixedUpdate)>)
        h |= HookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onDestroy), decltype(&Base::onDestroy)>)
        h |= HookOnDestroy;
    if constexpr (!std::is_same_v<decltype(&T::onPointerDown), decltype(&Base::onPointerDown)>)
        h |= HookPointerDown;
    if constexpr (!std::is_same_v<decltype(&T::onPointerUp), decltype(&Base::onPointerUp)>)
        h |= HookPointerUp;
    if constexpr (!std::is_same_v<decltype(&T::onPointerClick), decltype(&Base::onPointerClick)>)
        h |= HookPointerClick;
    if constexpr (!std::is_same_v<decltype(&T::onDrag), decltype(&Base::onDrag)>) h |= HookDrag;
    if constexpr (!std::is_same_v<decltype(&T::onAnimatorMove), decltype(&Base::onAnimatorMove)>)
        h |= HookAnimatorMove;
    if constexpr (!std::is_same_v<decltype(&T::onAnimatorIK), decltype(&Base::onAnimatorIK)>)
        h |= HookAnimatorIK;
    if constexpr (!std::is_same_v<decltype(&T::onDebugDraw), decltype(&Base::onDebugDraw)>)
        h |= HookDebugDraw;
    info->hooks = h;
    TypeBuilder<T> b(*info);
    if constexpr (requires { T::reflect(b); }) T::reflect(b);
    return insert(std::move(info));
}

} // namespace lh
