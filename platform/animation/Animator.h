#pragma once

#include <string>

#include "platform/core/Component.h"

namespace lh {

// The animation state machine of an object. For now it plays states by name; the dump shows the
// state playing and how long it has played.
class Animator : public Component {
  public:
    std::string state;   ///< the state playing; empty: the entry state
    float stateTime = 0; ///< seconds of scaled time in the current state
    float speed = 1;     ///< playback rate

    void play(std::string stateName);
    void update() override;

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
