#pragma once

#include <string>

#include "platform/core/Component.h"

namespace lh {

// The animation state machine of an object, stepped by the animation server after the frame's
// routines. For now it plays states by name; the dump shows the state playing and how long it
// has played. Parameters, transitions and events belong in advance().
class Animator : public Component {
  public:
    std::string state;   ///< the state playing; empty: the entry state
    float stateTime = 0; ///< seconds of scaled time in the current state
    float speed = 1;     ///< playback rate

    void play(std::string stateName);
    // One step of the state machine, `dt` scaled seconds.
    void advance(float dt);

    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Animator>& b) {
        b.field<&Animator::state>()
            .field<&Animator::stateTime>()
            .unit("s")
            .state()
            .field<&Animator::speed>();
        b.op<&Animator::play>();
    }
};

} // namespace lh
