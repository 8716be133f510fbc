#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

namespace lh {

// A prop swapped for a pre-broken copy of itself when a bullet or a fast body hits it,
// optionally with the camera's slow motion.
class DestructibleObject : public Component {
  public:
    float Strength = 0; ///< kept for scenes; nothing reads it
    TemplateRef FracturedObject;
    Vec3 PositionOffset;      ///< m, world offset of the copy from the object
    float TimeToDestroy = 15; ///< s, lifetime of the copy
    bool IsFractured = false;
    bool DoSlowmotionWhenDestroy = false;
    bool DoSlowmotionWhenPlayerIsJumping = false;

    void onTriggerEnter(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override;

    // The break sequence, as a timed routine of the object.
    Routine _DestroyObject();

    static void reflect(TypeBuilder<DestructibleObject>& b);
};

} // namespace lh
