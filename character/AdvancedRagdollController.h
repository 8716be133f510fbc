#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Quat.h"

namespace lh {

class Animator;
class Collider;
class Rigidbody;
class ThirdPersonController;

enum class RagdollState { Animated = 0, WaitStablePosition = 1, Ragdolled = 2, BlendToAnim = 3 };

// One bone and its local pose when the resting ragdoll was snapshot.
struct BoneTransformInfo {
    Ref<SceneObject> Transform;
    Vec3 StoredPosition;
    Quat StoredRotation;

    BoneTransformInfo() = default;
    explicit BoneTransformInfo(SceneObject* bone) : Transform(bone) {}
    static void reflect(RecordBuilder<BoneTransformInfo>& b);
};

// Turns the animated character into a ragdoll of its bones' physics bodies and back: once the
// hips have rested `TimeToGetUp` s it turns the root along the body, plays the get-up clip for
// the side the body lies on and blends every bone from the resting pose over 1 / `BlendSpeed` s.
class AdvancedRagdollController : public Component {
  public:
    Ref<ThirdPersonController> player;
    Ref<Animator> animator;
    Ref<Rigidbody> rigidBody; ///< the character's own body, not a bone's
    bool RagdollEnabled = false;
    RagdollState State = RagdollState::Animated; ///< others write Ragdolled to start a ragdoll
    bool GetUpFromBelly = false;                 ///< lying face down; every frame
    std::vector<Ref<SceneObject>> AllBones;      ///< the hips and all below them
    std::vector<Ref<Rigidbody>> RagdollBones;    ///< the bodies on them
    Ref<SceneObject> Hips;
    Ref<SceneObject> HipsParent;
    Ref<SceneObject> Head;
    Ref<Rigidbody> HipsRigidbody;
    std::vector<BoneTransformInfo> bones; ///< one per entry of AllBones
    float BlendAmount = 0;                ///< weight of the stored pose, 1 -> 0
    float TimeToGetUp = 3;                ///< s at rest before getting up
    float BlendSpeed = 2;                 ///< 1/s
    float RagdollDrag = 0.5f;             ///< angular drag of the bones while ragdolled
    bool RagdollWhenPressKeyG = false;
    bool ViewHumanBodyBones = false, ViewBodyPhysics = false, ViewBodyDirection = false;

    void SetActiveRagdoll(bool Enabled, bool Inertia);
    void GetUp();
    void SetTransformRotationToBodyDirection();
    Vec3 BodyDirection();
    void BlendRagdollToAnimator();
    void RagdollStatesController();
    void SetWaitStablePositionInvoked();

    void start() override;
    void update() override;
    void lateUpdate() override;

    static void reflect(TypeBuilder<AdvancedRagdollController>& b);

  private:
    void settle();
    float stillFor_ = 0; // s every bone has been nearly still
    std::vector<Ref<Collider>> boneColliders_;
    bool ready_ = false;       // first frame found the character and its animator
    bool justStarted_ = false; // the ragdoll started this frame
    uint32_t groundMask_ = 0;
};

} // namespace lh
