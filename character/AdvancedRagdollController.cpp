#include "character/AdvancedRagdollController.h"

#include "character/ThirdPersonController.h"
#include "character/TovFootPlacement.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/Vehicle.h"

#include <algorithm>

namespace lh {

void BoneTransformInfo::reflect(RecordBuilder<BoneTransformInfo>& b) {
    b.field<&BoneTransformInfo::Transform>()
        .field<&BoneTransformInfo::StoredPosition>()
        .field<&BoneTransformInfo::StoredRotation>();
}

void AdvancedRagdollController::reflect(TypeBuilder<AdvancedRagdollController>& b) {
    using T = AdvancedRagdollController;
    b.field<&T::player>()
        .state()
        .field<&T::animator>()
        .state()
        .field<&T::rigidBody>()
        .state()
        .field<&T::RagdollEnabled>()
        .state()
        .field<&T::State>({"Animated", "WaitStablePosition", "Ragdolled", "BlendToAnim"})
        .field<&T::GetUpFromBelly>()
        .state()
        .field<&T::AllBones>()
        .state()
        .field<&T::RagdollBones>()
        .state()
        .field<&T::Hips>()
        .state()
        .field<&T::HipsParent>()
        .state()
        .field<&T::Head>()
        .state()
        .field<&T::HipsRigidbody>()
        .state()
        .field<&T::bones>()
        .state()
        .field<&T::BlendAmount>()
        .state()
        .range(0, 1)
        .field<&T::TimeToGetUp>()
        .unit("s")
        .field<&T::BlendSpeed>()
        .unit("1/s")
        .field<&T::RagdollDrag>()
        .field<&T::RagdollWhenPressKeyG>()
        .field<&T::ViewHumanBodyBones>()
        .field<&T::ViewBodyPhysics>()
        .field<&T::ViewBodyDirection>();
    b.op<&T::SetWaitStablePositionInvoked>()
        .op<&T::GetUp>()
        .op<&T::SetTransformRotationToBodyDirection>()
        .op<&T::BlendRagdollToAnimator>()
        .op<&T::RagdollStatesController>();
}

namespace {

void collect(SceneObject& o, std::vector<Ref<SceneObject>>& bonesOut,
             std::vector<Ref<Rigidbody>>& bodies) {
    bonesOut.emplace_back(&o);
    if (Rigidbody* rb = o.getComponent<Rigidbody>()) bodies.emplace_back(rb);
    for (SceneObject* c : o.children())
        collect(*c, bonesOut, bodies);
}

// Turns smaller than this are left out, so a body at rest is not moved (and woken) by round-off.
constexpr float kTurnEpsilonDeg = 0.01f;

constexpr float kSettleSpeed = 0.1f;   // m/s
constexpr float kSettleSpin = 0.5f;    // rad/s
constexpr float kSettleSeconds = 0.3f; // s every bone stays below both

} // namespace

void AdvancedRagdollController::start() {
    player = getComponent<ThirdPersonController>();
    animator = getComponent<Animator>();
    rigidBody = getComponent<Rigidbody>();
    if (!animator || !player) return;
    Hips = animator->getBoneTransform(HumanBone::Hips);
    Head = animator->getBoneTransform(HumanBone::Head);
    if (!Hips || !Head) return;
    HipsParent = Hips->parent();
    HipsRigidbody = Hips->getComponent<Rigidbody>();
    collect(*Hips, AllBones, RagdollBones);
    for (Collider* c : Hips->getComponentsInChildren<Collider>(true))
        boneColliders_.emplace_back(c);
    bones.reserve(AllBones.size());
    for (const Ref<SceneObject>& bone : AllBones)
        bones.emplace_back(bone.get());
    groundMask_ = Physics::mask({"Default", "Terrain", "Walls"});
    ready_ = true;
    SetActiveRagdoll(false, false);
}

void AdvancedRagdollController::update() {
    if (!ready_) return;
    if (RagdollWhenPressKeyG && Input::getKeyDown("G")) State = RagdollState::Ragdolled;
    RagdollStatesController();
}

void AdvancedRagdollController::RagdollStatesController() {
    if (!ready_) return;
    if (State == RagdollState::Animated && !animator->enabled()) {
        animator->setEnabled(true);
        RagdollEnabled = false;
        SetActiveRagdoll(false, false);
        if (player->DisableAllMove) player->DisableAllMove = false;
    }
    if (State == RagdollState::Ragdolled) {
        bool started = false;
        if (!RagdollEnabled) {
            SetActiveRagdoll(true, true);
            Hips->setParent(nullptr);
            started = true;
        }
        // On the frame it starts the hips carry the character's velocity, not their own yet.
        if (!started && HipsRigidbody && HipsRigidbody->velocity.magnitude() < 0.01f &&
            !isInvoking("SetWaitStablePositionInvoked"))
            invoke("SetWaitStablePositionInvoked", TimeToGetUp);
        if (!Hips->parent()) SetTransformRotationToBodyDirection();
        object().setPosition(Hips->position());
        settle();
    }
    if (State == RagdollState::WaitStablePosition) {
        Hips->setParent(HipsParent.get());
        for (BoneTransformInfo& b : bones) {
            if (SceneObject* t = b.Transform.get()) {
                b.StoredPosition = t->localPosition();
                b.StoredRotation = t->localRotation();
            }
        }
        GetUp();
        State = RagdollState::BlendToAnim;
    }
    RaycastHit hit;
    GetUpFromBelly = Physics::raycast(Hips->position(), Hips->forward(), 0.5f, groundMask_, hit);
}

// The solver leaves a lying body creeping by millimetres a second for a long while; once every
// bone has been nearly still for a moment the whole body is put to sleep, and stays so until
// something hits it. The moment rules out the top of a toss, where everything is slow at once.
void AdvancedRagdollController::settle() {
    bool slow = true;
    bool awake = false;
    for (const Ref<Rigidbody>& r : RagdollBones) {
        if (Rigidbody* b = r.get()) {
            slow = slow && b->velocity.magnitude() < kSettleSpeed &&
                   b->angularVelocity.magnitude() < kSettleSpin;
            awake = awake || !b->sleeping;
        }
    }
    stillFor_ = slow ? stillFor_ + engine().time.deltaTime() : 0;
    if (!awake || stillFor_ < kSettleSeconds) return;
    for (const Ref<Rigidbody>& r : RagdollBones)
        if (Rigidbody* b = r.get()) b->sleep();
}

void AdvancedRagdollController::SetActiveRagdoll(bool Enabled, bool Inertia) {
    if (!ready_) return;
    for (const Ref<Rigidbody>& r : RagdollBones)
        if (Rigidbody* b = r.get()) b->isKinematic = !Enabled;
    // Kinematic bones following the animation would shove whatever the character touches (a
    // car it gets into is flung away): the bones collide only while limp.
    for (const Ref<Collider>& r : boneColliders_)
        if (Collider* c = r.get()) c->setEnabled(Enabled);
    RagdollEnabled = Enabled;
    animator->setEnabled(!Enabled);
    Rigidbody* own = rigidBody.get();
    if (Inertia) {
        const Vec3 v = own ? own->velocity : Vec3{};
        for (const Ref<Rigidbody>& r : RagdollBones) {
            if (Rigidbody* b = r.get()) {
                b->setVelocity(v);
                b->setAngularVelocity({});
                b->angularDrag = RagdollDrag;
            }
        }
    }
    ThirdPersonController& p = *player;
    if (Enabled) {
        p.HorizontalX = p.VelocityMultiplier = p.VerticalY = 0;
        p.DisableAllMove = true;
        p.IsDriving = false;
        if (Vehicle* v = p.VehicleInArea.get()) v->IsOn = false;
        // The character's own rule for a body off its feet: the feet stop placing the body
        // (the locked character no longer runs that rule itself until it moves again).
        if (TovFootPlacement* fp = p.FootPlacerIK.get()) {
            fp->SmoothIKTransition = false;
            fp->BlockBodyPositioning = true;
            fp->EnableDynamicBodyPlacing = false;
        }
    }
    if (own) own->isKinematic = Enabled;
    if (Collider* c = getComponent<Collider>()) c->setEnabled(enabled());
}

Vec3 AdvancedRagdollController::BodyDirection() {
    Vec3 d = Hips->position() - Head->position();
    d.y = 0;
    d = d.magnitude() > 0.00001f ? d.normalized() : Vec3{};
    return GetUpFromBelly ? -d : d;
}

void AdvancedRagdollController::SetTransformRotationToBodyDirection() {
    if (!ready_) return;
    SceneObject& root = object();
    const Vec3 dir = BodyDirection();
    root.setRotation(Quat::fromToRotation(root.forward(), dir) * root.rotation());
    const Quat hipsTurn = Quat::fromToRotation(dir, root.forward());
    if (angleBetween(hipsTurn, Quat::identity()) > kTurnEpsilonDeg)
        Hips->setRotation(hipsTurn * Hips->rotation());
    root.setRotation(Quat::fromToRotation(root.up(), Vec3::up()) * root.rotation());
}

void AdvancedRagdollController::GetUp() {
    if (!ready_) return;
    SetTransformRotationToBodyDirection();
    SetActiveRagdoll(false, false);
    BlendAmount = 1;
    animator->play(GetUpFromBelly ? "Get Up From Belly" : "Get Up From Back", 0);
}

void AdvancedRagdollController::lateUpdate() {
    if (ready_ && State == RagdollState::BlendToAnim) BlendRagdollToAnimator();
}

void AdvancedRagdollController::BlendRagdollToAnimator() {
    for (BoneTransformInfo& b : bones) {
        SceneObject* t = b.Transform.get();
        if (!t) continue;
        // Positions move in a straight line: only the hips' changes, and an arc about the
        // parent's origin would swing them through the ground.
        t->setLocalPosition(lerp(t->localPosition(), b.StoredPosition, BlendAmount));
        t->setLocalRotation(slerp(t->localRotation(), b.StoredRotation, BlendAmount));
    }
    BlendAmount = std::max(0.0f, BlendAmount - BlendSpeed * engine().time.deltaTime());
    if (BlendAmount == 0) State = RagdollState::Animated;
}

void AdvancedRagdollController::SetWaitStablePositionInvoked() {
    State = RagdollState::WaitStablePosition;
}

} // namespace lh
