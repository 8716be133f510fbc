#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Printable.h"

namespace lh {

namespace {
Engine* g_current = nullptr;
constexpr int kMaxPhysicsStepsPerFrame = 8; // a slow frame does not spiral into more steps
constexpr size_t kMaxCountedFailures = 1000;

class NoScenes : public SceneSource {
  public:
    const std::string& assetsDir() const override { return dir_; }
    const std::vector<std::string>& buildList() const override { return list_; }
    int buildIndex(std::string_view) const override { return -1; }
    bool hasTemplate(std::string_view) override { return false; }
    StagedObjects stageScene(std::string_view name) override {
        throw SceneError("no scene \"" + std::string(name) + "\": the engine has no scenes");
    }
    StagedObjects stageTemplate(std::string_view name) override {
        throw SceneError("no template \"" + std::string(name) + "\"");
    }

  private:
    std::string dir_;
    std::vector<std::string> list_;
};
} // namespace

struct PooledInstance {
    TemplatePool* pool = nullptr;
    std::vector<SceneObject*> objects; // pre-order, the root first
    std::vector<int> parents;          // index in `objects` of each one's parent; -1: the root
    std::vector<Handle> handles;       // of each: one destroyed since may already be freed
};

struct TemplatePool {
    std::string name;
    bool pooled = false;             // false: a template that is not, remembered as such
    StagedObjects pristine;          // as the file makes it; never joins the scene
    std::vector<SceneObject*> order; // its objects, pre-order
    std::vector<std::unique_ptr<PooledInstance>> instances;
    std::vector<PooledInstance*> parked;
};

// By index: a hook may add a module while the loop runs.
template <class F> void Engine::forEachModule(F&& f) {
    for (size_t i = 0; i < modules_.size(); ++i)
        f(*modules_[i]);
}

// One hook over its list, in execution order; the lists are rebuilt first when components came
// or went since. A component switched on or made after this frame's first-frame pass (by an
// earlier hook) has its first frame here, just before its first hook of any kind.
template <class F>
void Engine::runHook(const std::vector<Component*>& list, const char* hook, F&& call) {
    rebuildHookLists();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c->isActiveAndEnabled()) continue;
        if (!c->started_) {
            c->started_ = true;
            guarded(*c, "start", [c] { c->start(); });
            if (!c->isActiveAndEnabled()) continue;
        }
        guarded(*c, hook, [&] { call(c); });
    }
}

// Execution order of the type first, then creation order.
bool Engine::runsBefore(const Component* a, const Component* b) {
    if (a->type().executionOrder != b->type().executionOrder)
        return a->type().executionOrder < b->type().executionOrder;
    return a->seq_ < b->seq_;
}

void Engine::reportFailure(Component& c, std::string_view hook, std::string_view what) {
    std::string line = c.type().name + "." + std::string(hook) + " on \"" +
                       printable(c.object().path()) + "\": " + printable(what);
    if (auto it = failureIndex_.find(line); it != failureIndex_.end()) {
        ++failures_[it->second].count;
        return;
    }
    Log::error(line);
    // Messages that differ each time are not counted, only logged (the log is bounded).
    if (failures_.size() >= kMaxCountedFailures) return;
    failureIndex_.emplace(line, failures_.size());
    failures_.push_back({std::move(line), 1});
}

// A hook failing every frame is logged once; what it cost is told when its scene goes.
void Engine::summarizeFailures() {
    for (auto& f : failures_)
        if (f.count > 1) Log::error(f.line + " (" + std::to_string(f.count) + " times)");
    failures_.clear();
    failureIndex_.clear();
}

Engine::Engine(std::shared_ptr<SceneSource> library)
    : library_(std::move(library)), scheduler_(time) {
    previous_ = g_current;
    g_current = this;
    if (!library_) library_ = std::make_shared<NoScenes>();
}

Engine::~Engine() {
    unloadScene();
    freeDestroyed();
    // Servers outliving the engine's objects may still call back while they go: newest first.
    servers_ = {};
    while (!modules_.empty())
        modules_.pop_back();
    if (g_current == this) g_current = previous_;
}

Engine& Engine::current() {
    return *g_current;
}
bool Engine::exists() {
    return g_current != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Frame loop

void Engine::tick(float unscaledDt) {
    time.unscaledDeltaTime = unscaledDt;
    time.frameDelta = unscaledDt * time.timeScale;
    time.unscaledTime += unscaledDt;
    time.time += time.frameDelta;
    ++time.frameCount;

    runStarts();

    // Physics steps at the fixed rate, on scaled time.
    double accumulator = physicsAccumulator_ + time.frameDelta;
    int steps = 0;
    while (time.fixedDeltaTime > 0 && accumulator + 1e-9 >= time.fixedDeltaTime &&
           steps < kMaxPhysicsStepsPerFrame) {
        accumulator -= time.fixedDeltaTime;
        ++steps;
        time.inFixedStep = true;
        runHook(fixedUpdates_, "fixedUpdate", [](Component* c) { c->fixedUpdate(); });
        forEachModule([&](Module& m) { m.beforePhysicsStep(time.fixedDeltaTime); });
        forEachModule([&](Module& m) { m.fixedStep(time.fixedDeltaTime); });
        forEachModule([&](Module& m) { m.afterFixedStep(); });
        time.inFixedStep = false;
    }
    if (steps == kMaxPhysicsStepsPerFrame) accumulator = 0;
    physicsAccumulator_ = accumulator;

    deliverPointers();
    forEachModule([&](Module& m) { m.beforeUpdate(); });

    runHook(updates_, "update", [](Component* c) { c->update(); });

    scheduler_.step();

    // The animation stage: each animator runs the root-motion and IK hooks of its own object.
    forEachModule([&](Module& m) { m.animate(time.frameDelta); });

    runHook(lateUpdates_, "lateUpdate", [](Component* c) { c->lateUpdate(); });

    forEachModule([&](Module& m) { m.render(); });

    endFrame();
}

void Engine::debugDrawPass(DebugDraw& draw) {
    runHook(debugDraws_, "onDebugDraw", [&](Component* c) { c->onDebugDraw(draw); });
}

// Only components that are enabled in the running scene wait here, so a scene full of inactive
// objects costs nothing per frame; a component is queued again each time it is enabled.
void Engine::queueStart(Component& c) {
    if (c.started_ || c.startQueued_ || c.destroyed_) return;
    c.startQueued_ = true;
    // Switched on by a start hook in this pass: it still starts in this pass when it comes later
    // in execution order; one made by a start hook waits for the next frame.
    if (startsRunning_ && c.seq_ < startSeqLimit_ && runsBefore(startBatch_[startCursor_], &c)) {
        auto at = std::upper_bound(startBatch_.begin() + std::ptrdiff_t(startCursor_) + 1,
                                   startBatch_.end(), &c, runsBefore);
        startBatch_.insert(at, &c);
        return;
    }
    pendingStart_.push_back(&c);
}

void Engine::runStarts() {
    if (pendingStart_.empty()) return;
    startBatch_.swap(pendingStart_);
    std::stable_sort(startBatch_.begin(), startBatch_.end(), runsBefore);
    startsRunning_ = true;
    startSeqLimit_ = nextSeq_;
    for (startCursor_ = 0; startCursor_ < startBatch_.size(); ++startCursor_) {
        Component* c = startBatch_[startCursor_];
        c->startQueued_ = false;
        if (c->destroyed_ || c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        guarded(*c, "start", [c] { c->start(); });
    }
    startsRunning_ = false;
    startBatch_.clear();
}

void Engine::rebuildHookLists() {
    if (!listsDirty_) return;
    listsDirty_ = false;
    std::erase_if(components_, [](Component* c) { return c->destroyed_; });
    std::stable_sort(components_.begin(), components_.end(), runsBefore);
    updates_.clear();
    lateUpdates_.clear();
    fixedUpdates_.clear();
    debugDraws_.clear();
    for (Component* c : components_) {
        uint32_t h = c->type().hooks;
        if (h & HookUpdate) updates_.push_back(c);
        if (h & HookLateUpdate) lateUpdates_.push_back(c);
        if (h & HookFixedUpdate) fixedUpdates_.push_back(c);
        if (h & HookDebugDraw) debugDraws_.push_back(c);
    }
}

void Engine::endFrame() {
    scheduler_.endOfFrame();
    forEachModule([&](Module& m) { m.endOfFrame(); });

    if (!delayedDestroy_.empty()) {
        for (auto& d : delayedDestroy_)
            if (time.time + 1e-6 >= d.due) {
                if (SceneObject* o = d.target.get()) pendingDestroy_.push_back(o);
                d.target = nullptr;
            }
        std::erase_if(delayedDestroy_, [](const DelayedDestroy& d) { return !d.target; });
    }
    for (size_t i = 0; i < pendingDestroy_.size(); ++i)
        if (SceneObject* o = pendingDestroy_[i].get()) destroyImmediate(*o);
    pendingDestroy_.clear();
    for (size_t i = 0; i < pendingComponentDestroy_.size(); ++i) {
        Component* c = pendingComponentDestroy_[i].get();
        if (!c || c->destroyed_) continue;
        retire(*c);
        auto& list = c->object_->components_;
        auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
        if (it != list.end()) {
            componentGraveyard_.push_back(std::move(*it));
            list.erase(it);
        }
        listsDirty_ = true;
        hasDestroyed_ = true;
    }
    pendingComponentDestroy_.clear();

    if (hasPendingScene_) {
        hasPendingScene_ = false;
        std::string name = std::move(pendingScene_);
        try {
            // A bad scene is refused before the old one goes.
            StagedObjects staged = library_->stageScene(name);
            unloadScene();
            commitScene(staged, name);
        } catch (const SceneError& e) {
            Log::error(std::string("scene not loaded: ") + e.what());
        }
    }
    if (hasDestroyed_) freeDestroyed();
}

void Engine::freeDestroyed() {
    rebuildHookLists();
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
    componentGraveyard_.clear();
    // One pass for every object destroyed since the last: a scene's unload stays linear.
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; });
    hasDestroyed_ = false;
}

// ---------------------------------------------------------------------------------------------
// Activation and hooks

void Engine::onComponentAdded(Component& c) {
    c.seq_ = nextSeq_++;
    components_.push_back(&c);
    listsDirty_ = true;
    if (c.object_->activeInHierarchy()) {
        c.awoken_ = true;
        guarded(c, "awake", [&c] { c.awake(); });
        if (c.enabled_ && !c.destroyed_) {
            c.enableCalled_ = true;
            queueStart(c);
            guarded(c, "onEnable", [&c] { c.onEnable(); });
        }
    }
}

void Engine::onEnabledChanged(Component& c) {
    if (!c.object_->inScene_ || !c.object_->activeInHierarchy() || c.destroyed_) return;
    if (c.enabled_ && !c.enableCalled_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            guarded(c, "awake", [&c] { c.awake(); });
        }
        c.enableCalled_ = true;
        queueStart(c);
        guarded(c, "onEnable", [&c] { c.onEnable(); });
    } else if (!c.enabled_ && c.enableCalled_) {
        c.enableCalled_ = false;
        guarded(c, "onDisable", [&c] { c.onDisable(); });
    }
}

void Engine::onActiveChanged(SceneObject& o, bool nowActive) {
    // Copy: hooks may add components to the object.
    std::vector<Component*> comps;
    comps.reserve(o.components_.size());
    for (auto& c : o.components_)
        comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->destroyed_) continue;
        if (nowActive) {
            if (!c->awoken_) {
                c->awoken_ = true;
                guarded(*c, "awake", [c] { c->awake(); });
            }
            if (c->enabled_ && !c->enableCalled_) {
                c->enableCalled_ = true;
                queueStart(*c);
                guarded(*c, "onEnable", [c] { c->onEnable(); });
            }
        } else {
            scheduler_.stopAll(*c); // routines end with their object's deactivation
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                guarded(*c, "onDisable", [c] { c->onDisable(); });
            }
        }
    }
    forEachModule([&](Module& m) { m.objectActiveChanged(o); });
    std::vector<SceneObject*> kids = o.children_;
    for (SceneObject* ch : kids)
        if (!ch->destroyed_ && ch->activeSelf_) onActiveChanged(*ch, nowActive);
}

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(std::move(name)));
    SceneObject& o = *objects_.back();
    o.inScene_ = true;
    o.parent_ = parent;
    if (parent)
        parent->children_.push_back(&o);
    else
        roots_.push_back(&o);
    o.refreshActive(parent ? parent->activeInHierarchy_ : true);
    return o;
}

void Engine::destroy(SceneObject& o, float delay) {
    if (delay > 0)
        delayedDestroy_.push_back({&o, time.time + delay});
    else
        pendingDestroy_.push_back(&o);
}

void Engine::destroy(Component& c) {
    pendingComponentDestroy_.push_back(&c);
}

void Engine::destroyImmediate(SceneObject& o) {
    if (o.destroyed_) return;
    if (o.pooled_ && park(o)) return;
    destroyTree(o, true);
    hasDestroyed_ = true;
}

// The last hooks of a destroyed component; its memory goes at the end of the frame.
void Engine::retire(Component& c) {
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        guarded(c, "onDisable", [&c] { c.onDisable(); });
    }
    if (c.awoken_) guarded(c, "onDestroy", [&c] { c.onDestroy(); });
    c.destroyed_ = true;
    scheduler_.forget(c);
    forEachModule([&](Module& m) { m.componentRemoved(c); });
}

void Engine::destroyTree(SceneObject& o, bool detach) {
    if (detach) {
        if (o.parent_)
            std::erase(o.parent_->children_, &o);
        else
            std::erase(roots_, &o);
        o.parent_ = nullptr;
        o.staleWorld();
    }
    if (o.pooled_) forgetInstance(o);
    o.destroyed_ = true;
    for (auto& up : o.components_) {
        Component* c = up.get();
        if (!c->destroyed_) retire(*c);
    }
    listsDirty_ = true;
    std::vector<SceneObject*> kids = std::move(o.children_);
    o.children_.clear();
    for (SceneObject* ch : kids) {
        ch->parent_ = nullptr;
        ch->staleWorld();
        if (ch->pooled_ && park(*ch)) continue; // a hole in a crate that goes
        destroyTree(*ch, false);
    }
    // Its memory stays until the end of the frame (freeDestroyed): hooks on the stack may still
    // point into it.
}

SceneObject* Engine::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->destroyed_ || r->name != first) continue;
        if (slash == std::string_view::npos) return r;
        if (SceneObject* o = r->find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

namespace {
SceneObject* findTagIn(SceneObject* o, std::string_view tag) {
    if (o->destroyed() || !o->activeInHierarchy()) return nullptr;
    if (o->tag == tag) return o;
    for (SceneObject* c : o->children())
        if (SceneObject* f = findTagIn(c, tag)) return f;
    return nullptr;
}
void findAllTagIn(SceneObject* o, std::string_view tag, std::vector<SceneObject*>& out) {
    if (o->destroyed() || !o->activeInHierarchy()) return;
    if (o->tag == tag) out.push_back(o);
    for (SceneObject* c : o->children())
        findAllTagIn(c, tag, out);
}
Component* findCompIn(SceneObject* o, const TypeInfo& t, bool activeOnly) {
    if (o->destroyed() || (activeOnly && !o->activeInHierarchy())) return nullptr;
    if (Component* c = o->getComponent(t))
        if (!activeOnly || c->enabled()) return c;
    for (SceneObject* ch : o->children())
        if (Component* c = findCompIn(ch, t, activeOnly)) return c;
    return nullptr;
}
} // namespace

SceneObject* Engine::findWithTag(std::string_view tag) const {
    for (SceneObject* r : roots_)
        if (SceneObject* f = findTagIn(r, tag)) return f;
    return nullptr;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (SceneObject* r : roots_)
        findAllTagIn(r, tag, out);
    return out;
}

Component* Engine::findComponent(const TypeInfo& t, bool activeOnly) const {
    for (SceneObject* r : roots_)
        if (Component* c = findCompIn(r, t, activeOnly)) return c;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Scenes and templates

void Engine::loadScene(std::string_view name) {
    pendingScene_ = std::string(name);
    hasPendingScene_ = true;
}

void Engine::loadScene(int index) {
    const auto& list = library_->buildList();
    if (index < 0 || size_t(index) >= list.size()) {
        Log::error("scene not loaded: no scene at build index " + std::to_string(index));
        return;
    }
    loadScene(list[size_t(index)]);
}

void Engine::loadSceneNow(std::string_view name) {
    StagedObjects staged = library_->stageScene(name); // throws for a bad scene
    unloadScene();
    commitScene(staged, std::string(name));
}

void Engine::unloadScene() {
    unloading_ = true;
    // In order, each root leaving the list only once all are gone: erasing them one by one
    // would make a large scene's unload quadratic. Finds skip destroyed objects meanwhile.
    std::vector<SceneObject*> roots = roots_;
    for (SceneObject* r : roots)
        destroyTree(*r, false);
    roots_.clear();
    dropPools();
    unloading_ = false;
    scheduler_.clear();
    pendingStart_.clear();
    pendingDestroy_.clear();
    pendingComponentDestroy_.clear();
    delayedDestroy_.clear();
    pointers_.clear();
    pressed_.clear();
    summarizeFailures();
    forEachModule([&](Module& m) { m.sceneUnloaded(); });
    hasDestroyed_ = true;
    freeDestroyed();
}

// Attaches staged objects to the scene and runs creation hooks in execution order.
void Engine::awaken(const std::vector<SceneObject*>& roots) {
    // Every object joins first, so that creation hooks can switch on objects of other roots and
    // the execution order holds across the whole scene.
    std::vector<SceneObject*> stack(roots.rbegin(), roots.rend());
    std::vector<Component*> created;
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->inScene_ = true;
        for (auto& c : o->components_) {
            c->seq_ = nextSeq_++;
            components_.push_back(c.get());
            created.push_back(c.get());
        }
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(*it);
    }
    listsDirty_ = true;
    std::stable_sort(created.begin(), created.end(), runsBefore);
    runCreationHooks(created);
}

// Components in execution order: awake, and onEnable with the first frame queued.
void Engine::runCreationHooks(const std::vector<Component*>& created) {
    for (Component* c : created) {
        if (c->destroyed_ || !c->object_->activeInHierarchy() || c->awoken_) continue;
        c->awoken_ = true;
        guarded(*c, "awake", [c] { c->awake(); });
        if (c->enabled_ && !c->destroyed_ && c->object_->activeInHierarchy() && !c->enableCalled_) {
            c->enableCalled_ = true;
            queueStart(*c);
            guarded(*c, "onEnable", [c] { c->onEnable(); });
        }
    }
}

void Engine::commitScene(StagedObjects& s, const std::string& name) {
    sceneName_ = name;
    sceneIndex_ = library_->buildIndex(name);
    for (auto& o : s.objects)
        objects_.push_back(std::move(o));
    for (SceneObject* r : s.roots) {
        roots_.push_back(r);
        r->refreshActive(true);
    }
    awaken(s.roots);
}

SceneObject* Engine::instantiate(const TemplateRef& t, Vec3 position, Quat rotation,
                                 SceneObject* parent) {
    try {
        TemplatePool* pool = poolFor(t.name);
        if (pool && !pool->parked.empty()) return revive(*pool, position, rotation, parent);
        StagedObjects s = library_->stageTemplate(t.name);
        SceneObject* root = s.roots.at(0);
        root->setLocalPosition(position);
        root->setLocalRotation(rotation);
        for (auto& o : s.objects)
            objects_.push_back(std::move(o));
        root->inScene_ = true;
        root->parent_ = nullptr;
        roots_.push_back(root);
        if (parent) root->setParent(parent, true);
        root->refreshActive(parent ? parent->activeInHierarchy_ : true);
        if (pool) adopt(*pool, *root);
        awaken({root});
        return root;
    } catch (const SceneError& e) {
        Log::error(std::string("template not instantiated: ") + e.what());
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Pointer events

void Engine::queuePointerDown(SceneObject& target, Vec3 pos) {
    pointers_.push_back({&target, PointerKind::Down, {&target, pos, {}, 0}});
}
void Engine::queuePointerUp(SceneObject& target, Vec3 pos) {
    pointers_.push_back({&target, PointerKind::Up, {&target, pos, {}, 0}});
}
void Engine::queueDrag(SceneObject& target, Vec3 pos, Vec3 delta) {
    pointers_.push_back({&target, PointerKind::Drag, {&target, pos, delta, 0}});
}
void Engine::queueClick(SceneObject& target, Vec3 pos) {
    queuePointerDown(target, pos);
    queuePointerUp(target, pos);
    pointers_.push_back({&target, PointerKind::Click, {&target, pos, {}, 0}});
}

void Engine::pointerAt(Vec3 screen, PointerKind kind, int pointerId) {
    if (kind == PointerKind::Click) {
        pointerAt(screen, PointerKind::Down, pointerId);
        pointerAt(screen, PointerKind::Up, pointerId);
        return;
    }
    if (pointerTap_) pointerTap_->pointer(screen, kind, pointerId);
    pointers_.push_back({nullptr, kind, {nullptr, screen, {}, pointerId}, true});
}

// A widget under a disabled event dispatcher takes no pointer events; one without any takes them.
bool Engine::pointerEventsEnabled(const SceneObject& target) const {
    const TypeInfo* es = TypeRegistry::get().find("EventSystem");
    if (!es) return true;
    for (const SceneObject* o = &target; o; o = o->parent())
        if (Component* c = o->getComponent(*es); c && !c->enabled()) return false;
    return true;
}

SceneObject* Engine::pick(Vec3 screen) {
    for (size_t i = 0; i < modules_.size(); ++i)
        if (SceneObject* o = modules_[i]->pick(screen)) return o;
    return nullptr;
}

void Engine::deliverPointers() {
    if (pointers_.empty()) return;
    pointerBatch_.swap(pointers_);
    for (auto& p : pointerBatch_) {
        if (p.byPosition) {
            deliverByPosition(p);
            continue;
        }
        if (SceneObject* o = p.target.get()) deliverPointer(*o, p.kind, p.ev);
    }
    pointerBatch_.clear();
}

// The widget pressed keeps the pointer until it is lifted, wherever it moves.
void Engine::deliverByPosition(const PendingPointer& p) {
    auto held = std::find_if(pressed_.begin(), pressed_.end(),
                             [&](const Pressed& q) { return q.pointerId == p.ev.pointerId; });
    PointerEvent ev = p.ev;
    switch (p.kind) {
    case PointerKind::Down: {
        SceneObject* o = pick(ev.position);
        if (held != pressed_.end()) pressed_.erase(held);
        if (!o) return;
        pressed_.push_back({ev.pointerId, o, ev.position});
        ev.target = o;
        deliverPointer(*o, PointerKind::Down, ev);
        return;
    }
    case PointerKind::Drag: {
        if (held == pressed_.end()) return;
        ev.delta = ev.position - held->last;
        held->last = ev.position;
        if (SceneObject* o = held->target.get()) {
            ev.target = o;
            deliverPointer(*o, PointerKind::Drag, ev);
        }
        return;
    }
    case PointerKind::Up: {
        if (held == pressed_.end()) return;
        Ref<SceneObject> target = held->target;
        pressed_.erase(held);
        SceneObject* o = target.get();
        if (!o) return;
        ev.target = o;
        deliverPointer(*o, PointerKind::Up, ev);
        if (target.get() && pick(ev.position) == o) deliverPointer(*o, PointerKind::Click, ev);
        return;
    }
    case PointerKind::Click:
        return; // split into a down and an up when queued
    }
}

void Engine::deliverPointer(SceneObject& o, PointerKind kind, const PointerEvent& ev) {
    if (!o.activeInHierarchy() || !pointerEventsEnabled(o)) return;
    static constexpr uint32_t kHook[] = {HookPointerDown, HookDrag, HookPointerUp,
                                         HookPointerClick};
    uint32_t hook = kHook[int(kind)];
    // Copy: a hook may add components to the object. Hooks never deliver pointers themselves,
    // so one scratch list serves (a held drag costs no allocation a frame).
    std::vector<Component*>& comps = pointerTargets_;
    comps.clear();
    for (auto& c : o.components_)
        if (c->type().hooks & hook) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!c->isActiveAndEnabled()) continue;
        switch (kind) {
        case PointerKind::Down:
            guarded(*c, "onPointerDown", [&] { c->onPointerDown(ev); });
            break;
        case PointerKind::Drag:
            guarded(*c, "onDrag", [&] { c->onDrag(ev); });
            break;
        case PointerKind::Up:
            guarded(*c, "onPointerUp", [&] { c->onPointerUp(ev); });
            break;
        case PointerKind::Click:
            guarded(*c, "onPointerClick", [&] { c->onPointerClick(ev); });
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Pooled templates: instances destroyed on timers (bullets, effects, holes, casings) are kept
// and handed out again, so steady firing makes no objects. An instance goes back to its pool
// only as its template made it (same objects under the same parents, same components); what
// others hung on it goes for good.

namespace {

void preorder(SceneObject* o, int parent, std::vector<SceneObject*>& out,
              std::vector<int>* parents) {
    const int me = int(out.size());
    out.push_back(o);
    if (parents) parents->push_back(parent);
    for (SceneObject* c : o->children())
        preorder(c, me, out, parents);
}

// Points the references of a value copied from the template's own objects at the instance's.
template <class Map> void remapRefs(const FieldInfo& f, void* v, const Map& map) {
    if (f.isReference()) {
        f.setRefHandle(v, map(f.refHandle(v)));
    } else if (f.kind == FieldKind::Record && f.record) {
        for (const FieldInfo& r : *f.record)
            if (!r.isStatic) remapRefs(r, r.address(v), map);
    } else if (f.kind == FieldKind::List && f.element && f.element->kind != FieldKind::Float &&
               f.element->kind != FieldKind::Int && f.element->kind != FieldKind::Vec3) {
        for (size_t i = 0, n = f.listSize(v); i < n; ++i)
            remapRefs(*f.element, f.listAt(v, i), map);
    }
}

void rehandle(Handle& h, void* ptr) {
    HandleTable::get().remove(h);
    h = HandleTable::get().add(ptr);
}

} // namespace

size_t Engine::parkedInstances(std::string_view templateName) const {
    for (const auto& p : pools_)
        if (p->name == templateName) return p->parked.size();
    return 0;
}

TemplatePool* Engine::poolFor(std::string_view name) {
    for (auto& p : pools_)
        if (p->name == name) return p->pooled ? p.get() : nullptr;
    auto p = std::make_unique<TemplatePool>();
    p->name = std::string(name);
    p->pooled = library_->pooled(name);
    if (p->pooled) {
        p->pristine = library_->stageTemplate(name);
        preorder(p->pristine.roots.at(0), -1, p->order, nullptr);
    }
    pools_.push_back(std::move(p));
    return pools_.back()->pooled ? pools_.back().get() : nullptr;
}

void Engine::adopt(TemplatePool& pool, SceneObject& root) {
    auto in = std::make_unique<PooledInstance>();
    in->pool = &pool;
    preorder(&root, -1, in->objects, &in->parents);
    if (in->objects.size() != pool.order.size()) return;
    for (SceneObject* o : in->objects)
        in->handles.push_back(o->handle());
    root.pooled_ = in.get();
    pool.instances.push_back(std::move(in));
}

void Engine::forgetInstance(SceneObject& root) {
    PooledInstance* in = std::exchange(root.pooled_, nullptr);
    auto& all = in->pool->instances;
    std::erase(in->pool->parked, in);
    std::erase_if(all, [in](const std::unique_ptr<PooledInstance>& p) { return p.get() == in; });
}

bool Engine::park(SceneObject& root) {
    if (unloading_) return false;
    PooledInstance& in = *root.pooled_;
    const TemplatePool& pool = *in.pool;
    for (size_t i = 0; i < in.objects.size(); ++i)
        if (HandleTable::get().resolve(in.handles[i]) != in.objects[i]) return false;
    for (size_t i = 0; i < in.objects.size(); ++i) {
        const SceneObject& o = *in.objects[i];
        if (o.destroyed_ || (i > 0 && o.parent_ != in.objects[size_t(in.parents[i])])) return false;
        const SceneObject& p = *pool.order[i];
        if (o.components_.size() != p.components_.size()) return false;
        for (size_t k = 0; k < o.components_.size(); ++k)
            if (o.components_[k]->destroyed_ ||
                &o.components_[k]->type() != &p.components_[k]->type())
                return false;
    }
    if (root.parent_)
        std::erase(root.parent_->children_, &root);
    else
        std::erase(roots_, &root);
    root.parent_ = nullptr;
    root.staleWorld();
    for (SceneObject* o : in.objects)
        for (size_t c = o->children_.size(); c-- > 0;) {
            SceneObject* ch = o->children_[c];
            if (std::find(in.objects.begin(), in.objects.end(), ch) != in.objects.end()) continue;
            o->children_.erase(o->children_.begin() + std::ptrdiff_t(c));
            ch->parent_ = nullptr;
            ch->staleWorld();
            if (!(ch->pooled_ && park(*ch))) destroyTree(*ch, false);
            hasDestroyed_ = true;
        }
    // The last hooks of its components, as a destroyed one gets them.
    for (SceneObject* o : in.objects)
        for (auto& up : o->components_) {
            Component& c = *up;
            if (c.enableCalled_) {
                c.enableCalled_ = false;
                guarded(c, "onDisable", [&c] { c.onDisable(); });
            }
            if (c.awoken_) guarded(c, "onDestroy", [&c] { c.onDestroy(); });
            c.awoken_ = c.started_ = false;
            if (c.startQueued_) {
                std::erase(pendingStart_, &c);
                c.startQueued_ = false;
            }
            scheduler_.forget(c);
            forEachModule([&](Module& m) { m.componentRemoved(c); });
            // What pointed at it (delayed destroys, timers, other components) lets go.
            rehandle(c.handle_, &c);
        }
    for (size_t i = 0; i < in.objects.size(); ++i) {
        SceneObject* o = in.objects[i];
        o->activeInHierarchy_ = false;
        o->inScene_ = false;
        rehandle(o->handle_, o);
        in.handles[i] = o->handle_;
    }
    in.pool->parked.push_back(&in);
    return true;
}

SceneObject* Engine::revive(TemplatePool& pool, Vec3 position, Quat rotation, SceneObject* parent) {
    PooledInstance& in = *pool.parked.back();
    pool.parked.pop_back();
    // A reference into the template's own objects becomes one into the instance's.
    auto map = [&](Handle h) -> Handle {
        const void* p = HandleTable::get().resolve(h);
        if (!p) return h;
        for (size_t i = 0; i < pool.order.size(); ++i) {
            if (pool.order[i] == p) return in.objects[i]->handle();
            const auto& pc = pool.order[i]->components_;
            for (size_t k = 0; k < pc.size(); ++k)
                if (static_cast<const void*>(pc[k].get()) == p)
                    return in.objects[i]->components_[k]->handle();
        }
        return h;
    };
    for (size_t i = 0; i < in.objects.size(); ++i) {
        SceneObject& o = *in.objects[i];
        const SceneObject& p = *pool.order[i];
        o.name = p.name;
        o.tag = p.tag;
        o.layer = p.layer;
        o.hidden = p.hidden;
        o.activeSelf_ = p.activeSelf_;
        o.setLocalPosition(p.localPosition_);
        o.setLocalRotation(p.localRotation_);
        o.setLocalScale(p.localScale_);
        for (size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            Component& from = *p.components_[k];
            c.enabled_ = from.enabled_;
            for (const FieldInfo& f : c.type().fields) {
                if (f.isStatic || !f.copy) continue;
                void* to = f.address(&c);
                f.copy(to, f.address(&from));
                remapRefs(f, to, map);
            }
        }
        o.inScene_ = true;
    }
    SceneObject* root = in.objects[0];
    root->setLocalPosition(position);
    root->setLocalRotation(rotation);
    roots_.push_back(root);
    if (parent) root->setParent(parent, true);
    root->refreshActive(parent ? parent->activeInHierarchy_ : true);
    // The creation hooks a new instance gets, in execution order.
    reviveScratch_.clear();
    for (SceneObject* o : in.objects)
        for (auto& c : o->components_)
            reviveScratch_.push_back(c.get());
    std::sort(reviveScratch_.begin(), reviveScratch_.end(), runsBefore);
    runCreationHooks(reviveScratch_);
    return root;
}

// Parked instances go for good with their scene, and with them the pools.
void Engine::dropPools() {
    for (auto& p : pools_)
        for (PooledInstance* in : p->parked) {
            SceneObject* root = in->objects[0];
            root->pooled_ = nullptr;
            destroyTree(*root, false);
        }
    pools_.clear();
}

} // namespace lh
