/*
 * Stores each object's pose relative to its parent and works out the world pose only when it is
 * read. A pose change counts up the version and marks the subtree stale; the next world read
 * recomputes from the nearest clean ancestor down. Reparenting and switching objects on or off
 * also refresh the active flags below them, and tell the engine when an object in the scene really
 * changes state.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Engine.h"

namespace lh {

SceneObject::SceneObject(std::string n)
    : name(std::move(n)), handle_(HandleTable::get().add(this)) {}

SceneObject::~SceneObject() {
    HandleTable::get().remove(handle_);
}

// With an unrotated parent at x = 10 and scale 2, a local x of 1 gives 10 + 2 * 1 = 12. Scales
// multiply per axis, so skew from a rotated child under an uneven scale is not represented.
void SceneObject::computeWorld() const {
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        // The lines below read the parent's cached fields directly, so they must be brought up to
        // date first. This recurses upwards until it meets a clean ancestor or the root.
        parent_->refreshWorld();
        worldPosition_ = parent_->worldPosition_ +
                         parent_->worldRotation_ * scale(parent_->worldScale_, localPosition_);
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = scale(parent_->worldScale_, localScale_);
    }
    worldStale_ = false;
}

void SceneObject::staleWorld() {
    if (worldStale_) return;
    worldStale_ = true;
    for (SceneObject* c : children_)
        c->staleWorld();
}

void SceneObject::setLocalPosition(Vec3 p) {
    if (p.x == localPosition_.x && p.y == localPosition_.y && p.z == localPosition_.z) return;
    localPosition_ = p;
    ++transformVersion_;
    staleWorld();
}

void SceneObject::setLocalRotation(Quat r) {
    // Compared by component: a quaternion and its negation are the same rotation but still count
    // as a change.
    if (r.x == localRotation_.x && r.y == localRotation_.y && r.z == localRotation_.z &&
        r.w == localRotation_.w)
        return;
    localRotation_ = r;
    ++transformVersion_;
    staleWorld();
}

void SceneObject::setLocalScale(Vec3 v) {
    if (v.x == localScale_.x && v.y == localScale_.y && v.z == localScale_.z) return;
    localScale_ = v;
    ++transformVersion_;
    staleWorld();
}

Vec3 SceneObject::transformPoint(Vec3 local) const {
    return position() + rotation() * scale(lossyScale(), local);
}

// Undoes transformPoint in reverse order: translation, rotation, then scale. With position x = 10,
// scale 2 and no rotation, world x = 14 gives (14 - 10) / 2 = 2. An axis scaled to 0 has no
// inverse and yields 0 instead of infinity or NaN.
Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 l = rotation().inverse() * (world - position());
    auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
    return {div(l.x, s.x), div(l.y, s.y), div(l.z, s.z)};
}

// Counts up the version also when the value stays, as moving an object to where it is still
// places its physics body there.
void SceneObject::setPosition(Vec3 world) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(world) : world;
    ++transformVersion_;
    staleWorld();
}

void SceneObject::setRotation(Quat world) {
    // The world rotation is the parent's times the local one, so the parent's inverse goes on the
    // left. Normalizing stops rounding errors from building up over repeated calls.
    localRotation_ = parent_ ? (parent_->rotation().inverse() * world).normalized() : world;
    ++transformVersion_;
    staleWorld();
}

void SceneObject::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
    // is.
    if (d.sqrMagnitude() > 1e-12f) setRotation(Quat::lookRotation(d, up));
}

void SceneObject::setParent(SceneObject* p, bool keepWorld) {
    // Hanging an object under itself or its own descendant would close a loop, and the walks up
    // and down the tree would never end.
    if (p == parent_ || p == this || (p && p->isChildOf(this))) return;
    // Read before relinking, since afterwards the same calls would resolve against the new parent.
    Vec3 wp = position();
    Quat wr = rotation();
    if (parent_)
        std::erase(parent_->children_, this);
    else if (inScene_)
        std::erase(Engine::current().roots_, this);
    parent_ = p;
    // Needed above all when keepWorld is false: nothing later would drop the pose cached under the
    // old parent.
    staleWorld();
    if (p)
        p->children_.push_back(this);
    else if (inScene_)
        Engine::current().roots_.push_back(this);
    // Position and rotation are kept, but not scale: the local scale stays, so the world scale
    // follows the new parent.
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
    }
    ++transformVersion_;
    if (inScene_) {
        bool was = activeInHierarchy_;
        refreshActive(p ? p->activeInHierarchy_ : true);
        if (was != activeInHierarchy_) Engine::current().onActiveChanged(*this, activeInHierarchy_);
    }
}

bool SceneObject::isChildOf(const SceneObject* a) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == a) return true;
    return false;
}

// An empty path returns this object. Each step takes the first live child with the name and never
// backtracks: with two children "a", "a/b" looks for "b" only in the first.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* c : cur->children_)
            if (!c->destroyed_ && c->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name : name;
}

// Outside the scene only the object's own flag is recorded. Switching on a child of an inactive
// parent leaves activeInHierarchy_ false, so the engine is not told.
void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (!inScene_) return;
    bool was = activeInHierarchy_;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    if (was != activeInHierarchy_) Engine::current().onActiveChanged(*this, activeInHierarchy_);
}

void SceneObject::refreshActive(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (SceneObject* c : children_)
        c->refreshActive(activeInHierarchy_);
}

Component* SceneObject::getComponent(const TypeInfo& t) const {
    for (auto& c : components_)
        if (!c->destroyed() && c->type().isA(t)) return c.get();
    return nullptr;
}

SceneObject& SceneObject::requireChild(size_t i) const {
    if (i >= children_.size())
        throw MissingReference("\"" + path() + "\" has no child " + std::to_string(i));
    return *children_[i];
}

void SceneObject::missingComponent(const std::string& type) const {
    throw MissingReference("\"" + path() + "\" has no " + type + " component");
}

Component* SceneObject::attach(std::unique_ptr<Component> c, const TypeInfo& t) {
    // Owner and type are set before the engine hears of the component, so both can be used from
    // that call on.
    c->object_ = this;
    c->type_ = &t;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (inScene_) Engine::current().onComponentAdded(*raw);
    return raw;
}

} // namespace lh
