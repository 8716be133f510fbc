#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Quat.h"

namespace lh {

class Engine;
struct PooledInstance;

// A node of the scene: name, tag, layer, active flag, transform with ordered children, and the
// components attached to it. Owned by the engine; refer to one through Ref<SceneObject>.
class SceneObject {
  public:
    explicit SceneObject(std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    // Helper objects a component makes for itself: left out of dumps and scene listings (with
    // their subtree) and never written to a scene file.
    bool hidden = false;

    // Transform, relative to the parent. A change counts up the transform version (only when the
    // value differs) and clears the cached world transform of the object and its subtree.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat r);
    void setLocalScale(Vec3 s);

    // World transform, cached until this object or an ancestor changes.
    Vec3 position() const {
        refreshWorld();
        return worldPosition_;
    }
    void setPosition(Vec3 world);
    Quat rotation() const {
        refreshWorld();
        return worldRotation_;
    }
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }
    Vec3 lossyScale() const {
        refreshWorld();
        return worldScale_;
    }
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    void lookAt(Vec3 worldTarget, Vec3 up = Vec3::up());

    SceneObject* parent() const { return parent_; }
    // Keeps the world pose unless `keepWorld` is false.
    void setParent(SceneObject* p, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // The child game code cannot go on without: throws MissingReference naming this object and
    // the index when there is none (the frame loop logs it for the hook).
    SceneObject& requireChild(size_t i) const;
    const std::vector<SceneObject*>& children() const { return children_; }
    // A descendant by a path of names joined by "/".
    SceneObject* find(std::string_view path) const;
    // Names from the root joined by "/".
    std::string path() const;
    bool isChildOf(const SceneObject* ancestor) const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool compareTag(std::string_view t) const { return tag == t; }

    template <class T> T* addComponent();
    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // The same, appended to `out`: a caller that keeps `out` between frames allocates nothing.
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const;
    Component* getComponent(const TypeInfo& t) const;
    // The component of type T, which game code cannot go on without: throws MissingReference
    // naming this object and T when there is none (the frame loop logs it for the hook).
    template <class T> T& require() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Handle handle() const { return handle_; }
    bool destroyed() const { return destroyed_; }
    // Counts every change of this object's own transform, so the physics layer can notice
    // teleports.
    uint32_t transformVersion() const { return transformVersion_; }
    void touchTransform() { ++transformVersion_; }

  private:
    friend class Engine;
    friend class SceneLoader;
    Component* attach(std::unique_ptr<Component> c, const TypeInfo& t);
    void refreshActive(bool parentActive);
    [[noreturn]] void missingComponent(const std::string& type) const;
    void refreshWorld() const {
        if (worldStale_) computeWorld();
    }
    void computeWorld() const;
    // Marks the world transform of this object and its subtree stale. A stale object's subtree
    // is stale too (a clean child needs a clean parent), so the walk stops at a stale one.
    void staleWorld();

    Handle handle_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // set when attached to the scene
    bool inScene_ = false;
    bool destroyed_ = false;
    PooledInstance* pooled_ = nullptr; // the root of an instance of a pooled template
    uint32_t transformVersion_ = 0;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_ = Vec3::one();
    mutable bool worldStale_ = true;
};

template <class T> T* SceneObject::addComponent() {
    const TypeInfo& t = TypeRegistry::get().info<T>();
    return static_cast<T*>(attach(t.create(), t));
}

template <class T> T* SceneObject::getComponent() const {
    for (auto& c : components_)
        if (!c->destroyed() && c->type().isA(typeid(T))) return static_cast<T*>(c.get());
    return nullptr;
}

template <class T> T& SceneObject::require() const {
    T* c = getComponent<T>();
    if (!c) missingComponent(TypeRegistry::get().info<T>().name);
    return *c;
}

template <class T> T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* c = getComponent<T>()) return c;
    for (SceneObject* ch : children_)
        if (T* c = ch->getComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T> T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* c = o->getComponent<T>()) return c;
    return nullptr;
}

template <class T>
void SceneObject::collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (!c->destroyed() && c->type().isA(typeid(T))) out.push_back(static_cast<T*>(c.get()));
    for (SceneObject* ch : children_)
        ch->collectInChildren(out, includeInactive);
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive);
    return out;
}

template <class T> T* Component::getComponent() const {
    return object_->getComponent<T>();
}

} // namespace lh
