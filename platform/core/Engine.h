#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Binding.h"
#include "platform/core/Module.h"
#include "platform/core/PointerTap.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SceneSource.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Servers.h"
#include "platform/core/ServiceLog.h"
#include "platform/core/Time.h"
#include "platform/math/Quat.h"

namespace lh {

class DebugDraw;
struct TemplatePool;

struct PointerEvent {
    SceneObject* target = nullptr;
    Vec3 position; // screen pixels, origin top left, y down
    Vec3 delta;    // since this pointer's last event (drags)
    int pointerId = 0;
};

// A hook or routine failure as logged, and how often it failed since the scene loaded.
struct FailureCount {
    std::string line;
    size_t count = 0;
};

// The engine: scene objects, the frame loop and its hook order, time, routines, scene loading.
// One engine is current at a time; components reach it through engine().
class Engine {
  public:
    // Without a scene source the engine has no scenes, templates or assets folder.
    explicit Engine(std::shared_ptr<SceneSource> library = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool exists();

    Time time;
    ServiceLog services;
    Scheduler& scheduler() { return scheduler_; }
    SceneSource& library() { return *library_; }

    // Plugs a subsystem into the loop; the engine owns it and calls its hooks after those of the
    // modules added before it. The bootstrap adds the servers this way, then names them.
    template <class M> M& addModule(std::unique_ptr<M> m) {
        M& r = *m;
        modules_.push_back(std::move(m));
        return r;
    }
    template <class M, class... A> M& addModule(A&&... a) {
        return addModule(std::make_unique<M>(std::forward<A>(a)...));
    }
    const Servers& servers() const { return servers_; }
    void setServers(const Servers& s) { servers_ = s; }

    // One frame of `unscaledDt` real seconds, in the fixed hook order.
    void tick(float unscaledDt);

    // Objects.
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Clones a template at a world pose; null (and a log line) if the template is unknown or bad.
    // A pooled template's instance that was destroyed comes back instead, reset to the
    // template's values and through the same creation hooks as a new one.
    SceneObject* instantiate(const TemplateRef& t, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);
    void destroy(SceneObject& o, float delay = 0); // at the end of the frame, or after `delay` s
    void destroyImmediate(SceneObject& o);
    void destroy(Component& c); // at the end of the frame
    // Destroyed instances of a pooled template waiting to be handed out again.
    size_t parkedInstances(std::string_view templateName) const;
    const std::vector<SceneObject*>& roots() const { return roots_; }
    // By path from a root ("Canvas/Pause"), inactive objects included.
    SceneObject* find(std::string_view path) const;
    // The first active object with the tag.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    Component* findComponent(const TypeInfo& t, bool activeOnly) const;

    // Scenes: loaded at the end of the frame; the old scene's objects are destroyed.
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    // Loads at once, throwing SceneError for a bad scene (used before the first frame).
    void loadSceneNow(std::string_view name);
    const std::string& activeSceneName() const { return sceneName_; }
    int activeSceneIndex() const { return sceneIndex_; }

    // Pointer events are delivered at their point in the next frame, to a widget by path...
    void queuePointerDown(SceneObject& target, Vec3 pos = {});
    void queuePointerUp(SceneObject& target, Vec3 pos = {});
    void queueDrag(SceneObject& target, Vec3 pos = {}, Vec3 delta = {});
    void queueClick(SceneObject& target, Vec3 pos = {});
    // ...or by screen position, as a mouse or a finger: a down goes to the topmost widget under
    // the point (the modules' pick), drags and the up go to the widget pressed, and an up over
    // the widget pressed is a click as well. Click is a down and an up at one point.
    void pointerAt(Vec3 screen, PointerKind kind, int pointerId = 0);
    // Null: none. The tap is not owned and must outlive its use.
    void setPointerTap(PointerTap* tap) { pointerTap_ = tap; }

    // Calls a component hook, logging instead of throwing when it fails.
    template <class F> void guarded(Component& c, const char* hook, F&& f);
    // Logs `Type.hook on "path": message` the first time it happens in this scene load and counts
    // the repeats; the counts are logged as one line each when the scene unloads.
    void reportFailure(Component& c, std::string_view hook, std::string_view what);
    const std::vector<FailureCount>& failures() const { return failures_; }

    // Calls every running component's debug-draw hook; for the render server's debug view.
    void debugDrawPass(DebugDraw& draw);

    // Internal: objects and components report to the engine.
    void onActiveChanged(SceneObject& o, bool nowActive);
    void onComponentAdded(Component& c);
    void onEnabledChanged(Component& c);

  private:
    friend class SceneObject;
    struct PendingPointer {
        Ref<SceneObject> target;
        PointerKind kind;
        PointerEvent ev;
        bool byPosition = false;
    };
    struct Pressed {
        int pointerId;
        Ref<SceneObject> target;
        Vec3 last;
    };
    struct DelayedDestroy {
        Ref<SceneObject> target;
        double due;
    };

    static bool runsBefore(const Component* a, const Component* b);
    template <class F> void forEachModule(F&& f);
    template <class F>
    void runHook(const std::vector<Component*>& list, const char* hook, F&& call);
    void rebuildHookLists();
    void runStarts();
    void queueStart(Component& c);
    void deliverPointers();
    void deliverPointer(SceneObject& o, PointerKind kind, const PointerEvent& ev);
    void deliverByPosition(const PendingPointer& p);
    SceneObject* pick(Vec3 screen);
    void summarizeFailures();
    void endFrame();
    void unloadScene();
    void commitScene(StagedObjects& s, const std::string& name);
    void awaken(const std::vector<SceneObject*>& roots);
    void runCreationHooks(const std::vector<Component*>& created);
    void destroyTree(SceneObject& o, bool detach);
    void retire(Component& c);
    void freeDestroyed();
    bool pointerEventsEnabled(const SceneObject& target) const;
    TemplatePool* poolFor(std::string_view name);
    void adopt(TemplatePool& pool, SceneObject& root);
    SceneObject* revive(TemplatePool& pool, Vec3 position, Quat rotation, SceneObject* parent);
    bool park(SceneObject& root);
    void forgetInstance(SceneObject& root);
    void dropPools();

    std::shared_ptr<SceneSource> library_;
    Scheduler scheduler_;
    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> components_; // every live component, by execution order
    std::vector<Component*> updates_, lateUpdates_, fixedUpdates_;
    std::vector<Component*> debugDraws_;
    std::vector<Component*> pendingStart_; // enabled in the running scene, start not yet run
    std::vector<Component*> startBatch_;
    size_t startCursor_ = 0;
    bool startsRunning_ = false;
    uint64_t startSeqLimit_ = 0; // components made before the start pass began
    std::vector<PendingPointer> pointers_, pointerBatch_;
    std::vector<Pressed> pressed_;
    std::vector<Component*> pointerTargets_;
    std::vector<FailureCount> failures_;
    std::unordered_map<std::string, size_t> failureIndex_;
    Servers servers_;
    std::vector<Ref<SceneObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingComponentDestroy_;
    std::vector<DelayedDestroy> delayedDestroy_;
    double physicsAccumulator_ = 0;
    bool listsDirty_ = true;
    bool hasDestroyed_ = false;
    uint64_t nextSeq_ = 0;
    std::string sceneName_;
    int sceneIndex_ = -1;
    std::string pendingScene_;
    bool hasPendingScene_ = false;
    Engine* previous_ = nullptr;
    PointerTap* pointerTap_ = nullptr;
    std::vector<std::unique_ptr<TemplatePool>> pools_;
    std::vector<Component*> reviveScratch_;
    bool unloading_ = false; // everything goes for good, pooled or not
};

inline Engine& engine() {
    return Engine::current();
}

template <class F> void Engine::guarded(Component& c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        reportFailure(c, hook, e.what());
    }
}

template <class T> T* Engine::findObjectOfType(bool includeInactive) const {
    const TypeInfo& t = TypeRegistry::get().info<T>();
    return static_cast<T*>(findComponent(t, !includeInactive));
}

template <class T> std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (SceneObject* r : roots_)
        r->collectInChildren(out, includeInactive);
    return out;
}

} // namespace lh
