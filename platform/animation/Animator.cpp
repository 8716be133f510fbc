#include "platform/animation/Animator.h"

#include "platform/core/Engine.h"

namespace lh {

void Animator::play(std::string stateName) {
    state = std::move(stateName);
    stateTime = 0;
    engine().services.record("animation", "play", object().path() + ": " + state);
}

void Animator::update() {
    stateTime += engine().time.deltaTime() * speed;
}

} // namespace lh
