#include "platform/animation/Animator.h"

#include "platform/animation/AnimationServer.h"
#include "platform/core/Engine.h"

namespace lh {

void Animator::play(std::string stateName) {
    state = std::move(stateName);
    stateTime = 0;
    engine().services.record("animation", "play", object().path() + ": " + state);
}

void Animator::advance(float dt) {
    stateTime += dt * speed;
}

void Animator::onEnable() {
    AnimationServer::current().join(*this);
}

void Animator::onDisable() {
    if (AnimationServer* s = engine().servers().animation) s->leave(*this);
}

} // namespace lh
