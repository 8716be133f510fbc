#pragma once

#include <vector>

#include "platform/core/Module.h"

namespace lh {

class Animator;

// Steps every running animator's state machine once a frame, in the loop's animation stage,
// before the components' root-motion and IK hooks. Animators join when enabled and leave when
// disabled or destroyed; they step in joining order. Headless and desktop runs share it: the
// state machines decide game logic, only the posing of meshes belongs to the renderer.
class AnimationServer : public Module {
  public:
    // The current engine's server; throws std::logic_error when it has none.
    static AnimationServer& current();

    void join(Animator& a);
    void leave(Animator& a);
    const std::vector<Animator*>& animators() const { return animators_; }

    void animate(float dt) override;

  private:
    std::vector<Animator*> animators_;
};

} // namespace lh
