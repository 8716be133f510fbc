#pragma once

#include "platform/math/Vec3.h"

namespace lh {

class SceneObject;
class Component;

// The loop's one interface to a server (physics, input, animation, audio, render, widgets,
// services). The loop calls each hook on every module in the order the bootstrap added them.
// Every hook is optional.
class Module {
  public:
    virtual ~Module() = default;
    // In each physics step after the fixedUpdate hooks, before the physics engine's step.
    virtual void beforePhysicsStep(float /*dt*/) {}
    virtual void fixedStep(float /*dt*/) {} // the physics engine's step, after fixedUpdate hooks
    virtual void afterFixedStep() {}        // dispatch of events gathered during the step
    virtual void beforeUpdate() {}          // devices sampled before frame updates
    // The animation stage: state machines, events, poses, root-motion and IK hooks.
    virtual void animate(float /*dt*/) {}
    virtual void render() {}     // after late updates; headless servers draw nothing
    virtual void endOfFrame() {} // one-frame flags clear
    virtual void componentRemoved(Component&) {} // destroyed or its scene unloaded
    virtual void objectActiveChanged(SceneObject&) {}
    virtual void sceneUnloaded() {}
    // The object that takes a pointer at a screen point (pixels, origin top left, y down); null
    // when this module has none there. The first module that answers wins.
    virtual SceneObject* pick(Vec3 /*screen*/) { return nullptr; }
};

} // namespace lh
