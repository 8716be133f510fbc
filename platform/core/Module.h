#pragma once

namespace lh {

class SceneObject;
class Component;

// An engine subsystem plugged into the frame loop (physics, animation, input devices, audio).
// Every hook is optional.
class Module {
  public:
    virtual ~Module() = default;
    virtual void fixedStep(float /*dt*/) {} // the physics engine's step, after fixedUpdate hooks
    virtual void afterFixedStep() {}        // dispatch of events gathered during the step
    virtual void beforeUpdate() {}          // devices sampled before frame updates
    virtual void afterRoutines() {}         // the animation update
    virtual void endOfFrame() {}            // one-frame flags clear
    virtual void componentRemoved(Component&) {} // destroyed or its scene unloaded
    virtual void objectActiveChanged(SceneObject&) {}
    virtual void sceneUnloaded() {}
};

} // namespace lh
