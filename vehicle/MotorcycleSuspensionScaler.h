#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace lh {

class WheelCollider;

// On a motorcycle's visual fork: keeps it pointed at and stretched to its wheel, whose end it
// places from the physics wheel's pose.
class MotorcycleSuspensionScaler : public Component {
  public:
    Ref<SceneObject> WheelTarget;           ///< the wheel end the piece points at
    bool Scale = true;                      ///< stretch the piece to the wheel
    float LenghtOffset = 0;                 ///< stretch factor of the distance
    float MaxDistance = 0;                  ///< m the stretch stops at; 0: no limit
    bool LookAt = true;                     ///< turn the piece towards the wheel
    bool InvertLookAt = false;              ///< forward towards the wheel instead of away from it
    float HeightOffset = 0;                 ///< m, aim point along the piece's own up
    Ref<WheelCollider> WheelColliderTarget; ///< the physics wheel that places WheelTarget
    Ref<SceneObject> HandleBarForwardDirection; ///< forward axis: the fork's direction
    float Offset = 0.1f;                        ///< m, wheel end shift along that direction

    void lateUpdate() override;
    void onDebugDraw(DebugDraw& draw) override;

    static void reflect(TypeBuilder<MotorcycleSuspensionScaler>& b);
};

} // namespace lh
