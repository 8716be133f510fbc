/*
 * Keeps the enabled animators in joining order and advances them from two points of the loop, with
 * an animator's updateMode deciding which of the two calls moves it.
 */
#include "platform/animation/AnimationServer.h"

#include <algorithm>
#include <stdexcept>

#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"

namespace lh {

AnimationServer& AnimationServer::current() {
    AnimationServer* s = engine().servers().animation;
    if (!s)
        throw std::logic_error("the engine has no animation server (not built by the bootstrap)");
    return *s;
}

void AnimationServer::join(Animator& a) {
    // Joining twice must leave a single entry, or the animator would advance twice in one pass.
    if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end())
        animators_.push_back(&a);
}

void AnimationServer::leave(Animator& a) {
    std::erase(animators_, &a);
}

void AnimationServer::stepAll(float dt, bool physicsStep) {
    // By index: an animation event may enable another animator.
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        // The mode test equals `physicsStep` for one of the two callers, so an animator is not
        // stepped by both.
        if ((a->updateMode == AnimatorUpdateMode::AnimatePhysics) != physicsStep) continue;
        if (a->isActiveAndEnabled()) engine().guarded(*a, "animate", [&] { a->advance(dt); });
    }
}

void AnimationServer::beforePhysicsStep(float dt) {
    stepAll(dt, true);
}

void AnimationServer::animate(float dt) {
    stepAll(dt, false);
}

} // namespace lh
