#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/math/Quat.h"

namespace lh {

class Animator;

// Plants the feet on the ground under them in the animator's IK pass and lowers the body so
// that both reach it. The character switches it through SmoothIKTransition,
// BlockBodyPositioning and EnableDynamicBodyPlacing.
class TovFootPlacement : public Component {
  public:
    // A cast's contact. Whether anything was hit is its own flag: ground at the world's origin
    // is ground too.
    struct GroundHit {
        Vec3 point;
        Vec3 normal;
        bool found = false;
        static void reflect(RecordBuilder<GroundHit>& b);
    };

    bool Started = false;
    bool BlockBodyPositioning = false; ///< keep the body where the animation puts it
    Ref<Animator> anim;
    GroundHit LeftHitPlaceBase, RightHitPlaceBase;
    Ref<SceneObject> RightFootPlaceBase, LeftFootPlaceBase; ///< ground below each ankle, tilt
    Vec3 SmothedLeftFootPosition, SmothedRightFootPosition; ///< only y reaches the goal
    Quat SmothedLeftFootRotation, SmothedRightFootRotation;
    bool EnableFootPlacement = true;
    bool AdvancedMode = false; ///< an editor's display switch
    LayerMask GroundLayers;    ///< empty: "Default"
    Ref<SceneObject> LeftFoot, RightFoot;
    Ref<SceneObject> LeftFootBase_UP, RightFootBase_UP; ///< the feet's own axes
    float RaycastMaxDistance = 2;
    float RaycastHeight = 1;
    float FootHeight = 0.08f; ///< ankle above the sole
    float LeftFootHeight = 0, RightFootHeight = 0;
    float MaxStepHeight = 0.6f; ///< higher ground is no foothold
    bool UseDynamicFootPlacing = true;
    std::string LeftFootHeightCurveName = "LeftFootHeight";
    std::string RightFootHeightCurveName = "RightFootHeight";
    float AnimationLeftFootPositionY = 0, AnimationRightFootPositionY = 0;
    bool SmoothIKTransition = true; ///< blend towards planted (on) or animated (off) feet
    float FootHeightMultiplier = 0.6f;
    float GlobalWeight = 1;
    float TransitionIKtoFKWeight = 0;
    float LeftFootHeightFromGround = 0, RightFootHeightFromGround = 0;
    float LeftFootRotationWeight = 0, RightFootRotationWeight = 0;
    bool LeftHit = false, RightHit = false;
    float radius = 0.1f;
    bool EnableDynamicBodyPlacing = true; ///< lower and raise the body to the feet
    float UpAndDownForce = 10;
    float MaxBodyCrouchHeight = 0.65f;
    bool JustCalculateBodyPosition = false;
    bool KeepCharacterOnGround = false;
    float RaycastDistanceToGround = 1.2f;
    float BodyHeightPosition = 0.01f;
    float Force = 10;
    float MinBodyHeightPosition = 0.005f, MaxBodyPositionHeight = 1;
    bool TheresGroundBelow = false;
    float GroundCheckRadius = 0.1f;
    GroundHit HitGroundBodyPlacement;
    float LastBodyPositionY = 0;
    Vec3 NewAnimationBodyPosition;
    float BodyPositionOffset = 0;
    float Animation_Y_BodyPosition = 0;
    float GroundAngle = 0; ///< degrees, under the body

    void start() override;
    void onAnimatorIK(int layer) override;

    void GetFootPlacementDependencies();
    void StartFootPlacement();
    void FootPlacementPositions();
    void BodyPlacement();
    void DisableBlock();
    Vec3 GetCalculatedAnimatorCenterOfMass() const { return NewAnimationBodyPosition; }

    static void reflect(TypeBuilder<TovFootPlacement>& b);

  private:
    struct Side;
    Side side(bool left);
    void castFoot(const Side& s);
    void placeFoot(const Side& s, float rate);
    void tiltFoot(const Side& s);
    void setGoal(const Side& s);
};

} // namespace lh
