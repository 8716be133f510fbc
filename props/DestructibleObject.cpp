/*
 * Breaks a prop by swapping it for a fractured copy. The trigger and collision callbacks decide
 * whether a hit counts, by the "Bullet" tag or by closing speed, and start the _DestroyObject
 * routine, which does the swap and may ask the camera pivot for slow motion. IsFractured is shared
 * by all these paths, so once a swap has happened later hits change nothing.
 */
#include "props/DestructibleObject.h"

#include "camera/CamPivotController.h"
#include "character/ThirdPersonController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace lh {

namespace {

constexpr float kBreakSpeed = 5;       // m/s, a body faster than this breaks the object
constexpr float kRemoveWhole = 0.01f;  // s after the break
constexpr float kSlowTimeScale = 0.1f; //
constexpr float kSlowDuration = 5;     // s

void slowMotion() {
    if (auto* pivot = engine().findObjectOfType<CamPivotController>())
        pivot->DoSlowMotion(kSlowTimeScale, kSlowDuration);
}

} // namespace

void DestructibleObject::reflect(TypeBuilder<DestructibleObject>& b) {
    using D = DestructibleObject;
    b.field<&D::Strength>()
        .field<&D::FracturedObject>()
        .field<&D::PositionOffset>()
        .unit("m")
        .field<&D::TimeToDestroy>()
        .unit("s")
        .field<&D::IsFractured>()
        .state()
        .field<&D::DoSlowmotionWhenDestroy>()
        .field<&D::DoSlowmotionWhenPlayerIsJumping>();
    b.op("_DestroyObject", &D::_DestroyObject);
}

void DestructibleObject::onTriggerEnter(Collider& other) {
    if (other.tag() == "Bullet") startRoutine(_DestroyObject());
}

void DestructibleObject::onCollisionEnter(const Collision& c) {
    if (c.tag() == "Bullet") startRoutine(_DestroyObject());
    // The speed it came in with: after the step a body that hit the object has lost it.
    if (c.rigidbody && c.relativeVelocity.magnitude() > kBreakSpeed) startRoutine(_DestroyObject());
}

void DestructibleObject::onCollisionStay(const Collision& c) {
    if (c.tag() == "Bullet") startRoutine(_DestroyObject());
}

// There is no suspension between testing IsFractured and setting it, so when one collision starts
// two routines (a fast body tagged "Bullet") the second finds the flag set and adds no second
// copy.
Routine DestructibleObject::_DestroyObject() {
    if (!IsFractured) {
        Engine& e = engine();
        SceneObject& o = object();
        if (!FracturedObject.empty()) {
            if (SceneObject* copy =
                    e.instantiate(FracturedObject, o.position() + PositionOffset, o.rotation()))
                e.destroy(*copy, TimeToDestroy);
            // The whole object goes even if instantiate gave no copy. The short delay leaves it
            // alive while the rest of this routine runs.
            e.destroy(o, kRemoveWhole);
            IsFractured = true;
        } else {
            Log::info("There is no 'Fractured Object' linked in " + o.name);
        }
        if (DoSlowmotionWhenDestroy) slowMotion();
        if (DoSlowmotionWhenPlayerIsJumping) {
            auto* player = e.findObjectOfType<ThirdPersonController>();
            if (player && player->IsJumping) slowMotion();
        }
    }
    // This co_await is what makes the function a coroutine; without it the body would be a plain
    // function that returns no Routine.
    co_await EndOfFrame{};
}

} // namespace lh
