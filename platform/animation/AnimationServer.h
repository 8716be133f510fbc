#pragma once

#include <vector>

#include "platform/animation/AnimationFiles.h"
#include "platform/core/Module.h"

namespace lh {

class Animator;

// Steps every running animator once a frame in the loop's animation stage, or, for those in
// the AnimatePhysics mode, once a physics step before the physics engine moves the bodies.
// Each step runs the animator's state machine, events, pose, root motion and IK hooks (see
// docs/ANIMATION.md). Animators join when enabled and leave when disabled or destroyed; they
// step in joining order. The server also keeps the clip and controller files read so far.
class AnimationServer : public Module {
  public:
    // The current engine's server; throws std::logic_error when it has none.
    static AnimationServer& current();

    void join(Animator& a);
    void leave(Animator& a);
    const std::vector<Animator*>& animators() const { return animators_; }
    AnimationLibrary& library() { return library_; }

    void beforePhysicsStep(float dt) override;
    void animate(float dt) override;

  private:
    void stepAll(float dt, bool physicsStep);

    std::vector<Animator*> animators_;
    AnimationLibrary library_;
};

} // namespace lh
