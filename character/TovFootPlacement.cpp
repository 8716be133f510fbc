/*
 * Fits the feet and body of an animated character to the ground in the animator's IK pass. start()
 * finds the bones and makes the marker objects; after that onAnimatorIK drives the work:
 * FootPlacementPositions casts down from both feet and smooths a height and tilt for them,
 * BodyPlacement lowers the body, and setGoal hands the foot results to the animator. These steps
 * reach a foot through a Side, whose references lead back to the component's left or right fields.
 * Smoothed values carry over between passes, and the foot heights measured from the animation are
 * used one pass later.
 */
#include "character/TovFootPlacement.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace lh {

// One foot's share of the fields, so both feet run the same steps.
struct TovFootPlacement::Side {
    AvatarIKGoal goal;
    SceneObject* foot;
    SceneObject* baseUp;
    SceneObject* marker;
    GroundHit& hit;
    bool& hasHit;
    Vec3& smoothedPosition;
    Quat& smoothedRotation;
    float& height;
    float& lift;
    float& otherLift;
    float& rotationWeight;
    float& animationY;
};

namespace {

float frameTime() {
    return engine().time.deltaTime();
}

// a := a + (b - a) * clamp01(rate * frame time)
float ease(float a, float b, float rate) {
    return lerp(a, b, rate * frameTime());
}

// Degrees, signed by the axis: from (0,1,0) to (0,0,1) about (1,0,0) gives +90. A zero vector has
// no direction and gives 0.
float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    if (from == Vec3::zero() || to == Vec3::zero()) return 0;
    float a = angleBetween(from, to);
    return dot(axis, cross(from, to)) < 0 ? -a : a;
}

// The ground tilt: world up turned onto the normal, `weight` of the way.
Quat tiltOnto(Vec3 normal, float weight) {
    Vec3 axis = cross(Vec3::up(), normal);
    // On level ground the cross product vanishes and leaves no axis to turn about, so the tilt is
    // the identity. A 30 degree slope with weight 0.5 gives 15 degrees.
    if (axis.sqrMagnitude() < 1e-12f) return Quat::identity();
    return Quat::angleAxis(weight * angleBetween(Vec3::up(), normal), axis);
}

// A contact whose plane stands steeper than this (a step's edge) gives its own height only.
constexpr float kMinPlaneUp = 0.5f;

// The ground straight below `at` on the plane of the contact. The cast starts ahead of the
// ankle and a sphere touches a slope uphill of its centre, so the contact itself lies above the
// ground under the ankle on the way up a slope and below it on the way down.
float groundBelow(const TovFootPlacement::GroundHit& h, Vec3 at) {
    // For a slope rising along z with normal (0, 0.8, -0.6) and a contact at height 1, 0.1 m ahead
    // of the ankle, the ground below is 1 - 0.06 / 0.8 = 0.925. A normal.y under 0.5 means steeper
    // than 60 degrees, where the division would throw the height far off.
    if (h.normal.y < kMinPlaneUp) return h.point.y;
    return h.point.y -
           (h.normal.x * (at.x - h.point.x) + h.normal.z * (at.z - h.point.z)) / h.normal.y;
}

// An ankle `height` above tilted ground sits height / cos(tilt) above it straight up.
float ankleAbove(Vec3 normal, float height) {
    // A height of 0.08 on ground with normal.y 0.8 becomes 0.1. On a steep plane the height
    // shrinks with normal.y instead, so it cannot blow up as the plane nears vertical.
    return normal.y < kMinPlaneUp ? normal.y * height : height / normal.y;
}

bool noPoint(const TovFootPlacement::GroundHit& h) {
    return !h.found;
}

} // namespace

void TovFootPlacement::GroundHit::reflect(RecordBuilder<GroundHit>& b) {
    b.field<&GroundHit::point>().unit("m").field<&GroundHit::normal>().field<&GroundHit::found>();
}

void TovFootPlacement::reflect(TypeBuilder<TovFootPlacement>& b) {
    using T = TovFootPlacement;
    // A modifier such as unit or state belongs to the field named before it. The two ops at the
    // end are the methods this class schedules by name through invoke.
    b.field<&T::Started>()
        .state()
        .field<&T::BlockBodyPositioning>()
        .field<&T::anim>()
        .state()
        .field<&T::LeftHitPlaceBase>()
        .state()
        .field<&T::RightHitPlaceBase>()
        .state()
        .field<&T::RightFootPlaceBase>()
        .field<&T::LeftFootPlaceBase>()
        .field<&T::SmothedLeftFootPosition>()
        .state()
        .field<&T::SmothedRightFootPosition>()
        .state()
        .field<&T::SmothedLeftFootRotation>()
        .state()
        .field<&T::SmothedRightFootRotation>()
        .state()
        .field<&T::EnableFootPlacement>()
        .field<&T::AdvancedMode>()
        .field<&T::GroundLayers>()
        .field<&T::LeftFoot>()
        .field<&T::RightFoot>()
        .field<&T::LeftFootBase_UP>()
        .field<&T::RightFootBase_UP>()
        .field<&T::RaycastMaxDistance>()
        .unit("m")
        .field<&T::RaycastHeight>()
        .unit("m")
        .field<&T::FootHeight>()
        .unit("m")
        .field<&T::LeftFootHeight>()
        .state()
        .field<&T::RightFootHeight>()
        .state()
        .field<&T::MaxStepHeight>()
        .unit("m")
        .field<&T::UseDynamicFootPlacing>()
        .field<&T::LeftFootHeightCurveName>()
        .field<&T::RightFootHeightCurveName>()
        .field<&T::AnimationLeftFootPositionY>()
        .state()
        .field<&T::AnimationRightFootPositionY>()
        .state()
        .field<&T::SmoothIKTransition>()
        .field<&T::FootHeightMultiplier>()
        .field<&T::GlobalWeight>()
        .range(0, 1)
        .field<&T::TransitionIKtoFKWeight>()
        .state()
        .field<&T::LeftFootHeightFromGround>()
        .state()
        .field<&T::RightFootHeightFromGround>()
        .state()
        .field<&T::LeftFootRotationWeight>()
        .state()
        .field<&T::RightFootRotationWeight>()
        .state()
        .field<&T::LeftHit>()
        .state()
        .field<&T::RightHit>()
        .state()
        .field<&T::radius>()
        .unit("m")
        .field<&T::EnableDynamicBodyPlacing>()
        .field<&T::UpAndDownForce>()
        .unit("1/s")
        .field<&T::MaxBodyCrouchHeight>()
        .unit("m")
        .field<&T::JustCalculateBodyPosition>()
        .field<&T::KeepCharacterOnGround>()
        .field<&T::RaycastDistanceToGround>()
        .unit("m")
        .field<&T::BodyHeightPosition>()
        .unit("m")
        .field<&T::Force>()
        .field<&T::MinBodyHeightPosition>()
        .unit("m")
        .field<&T::MaxBodyPositionHeight>()
        .unit("m")
        .field<&T::TheresGroundBelow>()
        .state()
        .field<&T::GroundCheckRadius>()
        .unit("m")
        .field<&T::HitGroundBodyPlacement>()
        .state()
        .field<&T::LastBodyPositionY>()
        .state()
        .field<&T::NewAnimationBodyPosition>()
        .state()
        .field<&T::BodyPositionOffset>()
        .state()
        .field<&T::Animation_Y_BodyPosition>()
        .state()
        .field<&T::GroundAngle>()
        .state()
        .unit("deg")
        .op<&T::StartFootPlacement>()
        .op<&T::DisableBlock>();
}

// The lists must follow the order of Side's members; several neighbours share a type, so swapping
// them would still compile.
TovFootPlacement::Side TovFootPlacement::side(bool left) {
    if (left)
        return {AvatarIKGoal::LeftFoot,
                LeftFoot.get(),
                LeftFootBase_UP.get(),
                LeftFootPlaceBase.get(),
                LeftHitPlaceBase,
                LeftHit,
                SmothedLeftFootPosition,
                SmothedLeftFootRotation,
                LeftFootHeight,
                LeftFootHeightFromGround,
                RightFootHeightFromGround,
                LeftFootRotationWeight,
                AnimationLeftFootPositionY};
    return {AvatarIKGoal::RightFoot,    RightFoot.get(),          RightFootBase_UP.get(),
            RightFootPlaceBase.get(),   RightHitPlaceBase,        RightHit,
            SmothedRightFootPosition,   SmothedRightFootRotation, RightFootHeight,
            RightFootHeightFromGround,  LeftFootHeightFromGround, RightFootRotationWeight,
            AnimationRightFootPositionY};
}

void TovFootPlacement::start() {
    invoke("StartFootPlacement", 0.1f);
    GetFootPlacementDependencies();
}

void TovFootPlacement::GetFootPlacementDependencies() {
    if (GroundLayers.bits == 0) GroundLayers.bits = Physics::mask({"Default"});
    if (!anim) anim = getComponent<Animator>();
    SceneObject& me = object();
    auto marker = [&](const char* name, SceneObject* parent, Vec3 at) -> SceneObject* {
        SceneObject& o = engine().createObject(name, parent);
        o.hidden = true;
        o.setPosition(at);
        return &o;
    };
    // The bones are looked up only when neither is set. With one set and the other missing, the
    // method ends below without making markers, and onAnimatorIK then does nothing.
    if (!LeftFoot && !RightFoot && anim) {
        LeftFoot = anim->getBoneTransform(HumanBone::LeftFoot);
        RightFoot = anim->getBoneTransform(HumanBone::RightFoot);
        if (!LeftFoot || !RightFoot) return;
        SmothedLeftFootPosition = LeftFoot->position() - me.forward() * 0.1f;
        SmothedRightFootPosition = RightFoot->position() - me.forward() * 0.1f;
        SmothedLeftFootRotation = LeftFoot->rotation();
        SmothedRightFootRotation = RightFoot->rotation();
    }
    if (!LeftFoot || !RightFoot) return;
    // A scene that names the bones may leave the markers out: they are made for it.
    if (!LeftFootPlaceBase)
        LeftFootPlaceBase = marker("Left Foot Position", nullptr, LeftFoot->position());
    if (!RightFootPlaceBase)
        RightFootPlaceBase = marker("Right Foot Position", nullptr, RightFoot->position());
    // These two are children of the feet and turn with them, so the steps can read a foot's own
    // forward and up. The two markers above have no parent.
    if (!LeftFootBase_UP)
        LeftFootBase_UP = marker("Left Foot BASE UP", LeftFoot.get(), LeftFoot->position());
    if (!RightFootBase_UP)
        RightFootBase_UP = marker("Right Foot BASE UP", RightFoot.get(), RightFoot->position());
}

void TovFootPlacement::StartFootPlacement() {
    Started = true;
    if (LeftFootPlaceBase && LeftFoot) LeftFootPlaceBase->setPosition(LeftFoot->position());
    if (RightFootPlaceBase && RightFoot) RightFootPlaceBase->setPosition(RightFoot->position());
}

// Restarting from the animated height keeps the body from easing out of a stale one when placement
// takes over again.
void TovFootPlacement::DisableBlock() {
    BlockBodyPositioning = false;
    LastBodyPositionY = Animation_Y_BodyPosition;
}

void TovFootPlacement::onAnimatorIK(int layer) {
    if (layer != 0 || !anim || !LeftFoot || !RightFoot || !LeftFootPlaceBase ||
        !RightFootPlaceBase || !LeftFootBase_UP || !RightFootBase_UP)
        return;
    // This runs even while placement is off or the weight is near 0, because it is what raises
    // TransitionIKtoFKWeight; behind the test below, the weight could not leave its starting 0.
    FootPlacementPositions();
    Animation_Y_BodyPosition = anim->bodyPosition().y;
    if (TransitionIKtoFKWeight < 0.1f || GlobalWeight < 0.01f || noPoint(RightHitPlaceBase) ||
        !EnableFootPlacement)
        return;
    float rootY = object().position().y;
    // Height of the animated sole relative to the root, capped at 1 m. FootPlacementPositions has
    // already run, so it reads this in the next pass. An ankle 0.38 m over the root gives 0.38 -
    // 0.08 = 0.3.
    AnimationLeftFootPositionY =
        std::min(std::fabs(rootY - (LeftFoot->position().y - FootHeight)), 1.0f);
    AnimationRightFootPositionY =
        std::min(std::fabs(rootY - (RightFoot->position().y - FootHeight)), 1.0f);
    BodyPlacement();
    setGoal(side(true));
    setGoal(side(false));
}

void TovFootPlacement::setGoal(const Side& s) {
    if (!s.hasHit || s.hit.point.y >= object().position().y + RaycastHeight) return;
    Vec3 foot = s.foot->position();
    float w = TransitionIKtoFKWeight * GlobalWeight;
    // The ground decides the height alone; x and z stay with the foot bone, so the stride is kept.
    anim->setIKPosition(s.goal, {foot.x, s.smoothedPosition.y, foot.z});
    anim->setIKPositionWeight(s.goal, w);
    anim->setIKRotationWeight(s.goal, s.rotationWeight * w);
    // The tilt is laid over the animated rotation. Once it has settled on level ground it is the
    // identity and changes nothing.
    anim->setIKRotation(s.goal, s.smoothedRotation * anim->getIKRotation(s.goal));
}

void TovFootPlacement::castFoot(const Side& s) {
    SceneObject& me = object();
    // With the defaults the sphere starts 1 m over the ankle and sweeps 2 m, so it finds ground
    // down to about 1 m below it.
    Vec3 origin = s.foot->position() + me.up() * RaycastHeight + s.baseUp->forward() * 0.12f;
    RaycastHit h;
    if (Physics::sphereCast(origin, radius, -me.up(), RaycastMaxDistance, GroundLayers.bits, h))
        s.hit = {h.point, h.normal, true};
    else
        s.hit = {};
    Vec3 foot = s.foot->position();
    s.hasHit = !noPoint(s.hit);
    s.marker->setPosition(s.hasHit ? Vec3{foot.x, groundBelow(s.hit, foot), foot.z} : foot);
}

void TovFootPlacement::placeFoot(const Side& s, float rate) {
    if (!s.hasHit) {
        // Following the foot exactly means that the next contact is eased in from the current foot
        // position, not from an old one.
        s.smoothedPosition = s.foot->position();
        return;
    }
    SceneObject& me = object();
    Vec3 target;
    // Contacts at MaxStepHeight or more over the root are passed over, and the foot aims at root
    // level instead. The lift added below keeps the swing of the step: level ground at 0.2 with
    // height 0.08 and lift 0.18 gives 0.46.
    if (s.hit.point.y < me.position().y + MaxStepHeight) {
        Vec3 ground = s.marker->position();
        target = {ground.x, ground.y + ankleAbove(s.hit.normal, s.height), ground.z};
    } else {
        target = me.position() + me.up() * FootHeight;
    }
    target += me.up() * s.lift;
    s.smoothedPosition = lerp(s.smoothedPosition, target, rate * frameTime());
}

void TovFootPlacement::tiltFoot(const Side& s) {
    Quat tilt = s.hasHit ? tiltOnto(s.hit.normal, GlobalWeight) : Quat::identity();
    s.marker->setRotation(tilt);
    s.smoothedRotation = lerp(s.smoothedRotation, tilt, 20 * frameTime());
}

void TovFootPlacement::FootPlacementPositions() {
    SceneObject& me = object();
    Side l = side(true), r = side(false);
    for (Side* s : {&l, &r}) {
        if (UseDynamicFootPlacing) {
            s->lift = s->animationY * FootHeightMultiplier;
        } else {
            const std::string& curve = s->goal == AvatarIKGoal::LeftFoot ? LeftFootHeightCurveName
                                                                         : RightFootHeightCurveName;
            s->lift = ease(s->lift, 0.5f * anim->getFloat(curve), 20);
        }
    }
    castFoot(l);
    castFoot(r);
    // A pitched foot changes the ankle's height over the ground: an angle of -40 degrees adds
    // 0.08, so the default 0.08 becomes 0.16. The clamp holds the result within 0.2 m either way.
    for (Side* s : {&l, &r})
        s->height = clamp(FootHeight + signedAngle(s->baseUp->up(), me.up(), me.right()) / -500.0f,
                          -0.2f, 0.2f);
    placeFoot(l, 15);
    placeFoot(r, 20);
    tiltFoot(l);
    tiltFoot(r);
    // A foot near the ground takes on its tilt quickly. From a lift of 0.3 the weight fades
    // slowly, so a raised foot gradually regains its animated angle.
    for (Side* s : {&l, &r})
        s->rotationWeight =
            s->lift < 0.3f ? ease(s->rotationWeight, 1, 8) : ease(s->rotationWeight, 0, 1);
    TransitionIKtoFKWeight = ease(TransitionIKtoFKWeight, SmoothIKTransition ? 1.0f : 0.0f, 5);
}

void TovFootPlacement::BodyPlacement() {
    SceneObject& me = object();
    Vec3 up = me.up();
    RaycastHit h;
    if (Physics::sphereCast(me.position() + up * RaycastDistanceToGround, GroundCheckRadius, -up,
                            RaycastDistanceToGround + 0.2f, GroundLayers.bits, h))
        HitGroundBodyPlacement = {h.point, h.normal, true};
    else
        HitGroundBodyPlacement = {};
    TheresGroundBelow = !noPoint(HitGroundBodyPlacement);
    GroundAngle = angleBetween(Vec3::up(), HitGroundBodyPlacement.normal);

    if (KeepCharacterOnGround) {
        BodyHeightPosition =
            clamp(BodyHeightPosition, MinBodyHeightPosition, MaxBodyPositionHeight);
        if (TheresGroundBelow) {
            Vec3 p = me.position();
            p.y += (HitGroundBodyPlacement.point.y - BodyHeightPosition - p.y) *
                   clamp01(Force * engine().time.fixedDeltaTime);
            me.setPosition(p);
        }
    }
    // Without the isInvoking test a new call would be scheduled in each pass of the half second's
    // wait.
    if (TheresGroundBelow && BlockBodyPositioning && !isInvoking("DisableBlock"))
        invoke("DisableBlock", 0.5f);

    if (EnableDynamicBodyPlacing && !BlockBodyPositioning) {
        // A LastBodyPositionY of 0 is taken as nothing stored yet. Starting from the animated
        // height saves the body from easing up from 0.
        if (noPoint(LeftHitPlaceBase) || noPoint(RightHitPlaceBase) || LastBodyPositionY == 0) {
            BodyPositionOffset = 0;
            LastBodyPositionY = Animation_Y_BodyPosition;
            NewAnimationBodyPosition = anim->bodyPosition();
            return;
        }
        // Each side takes the other foot's lift, so a raised foot does not pull the body down.
        float rootY = me.position().y;
        float a = LeftFootPlaceBase->position().y - rootY - 0.5f * RightFootHeightFromGround;
        float b = RightFootPlaceBase->position().y - rootY - 0.5f * LeftFootHeightFromGround;
        // The lower side decides, and the body may sink but not rise. With the ground 0.3 m under
        // the root on the left, level on the right and no lift, the offset is min(-0.3, 0) = -0.3.
        BodyPositionOffset = clamp(std::min(a, b), -MaxBodyCrouchHeight, 0.0f);
        NewAnimationBodyPosition = anim->bodyPosition() + up * BodyPositionOffset;
        NewAnimationBodyPosition.y = lerp(LastBodyPositionY, NewAnimationBodyPosition.y,
                                          (UpAndDownForce + GroundAngle / 20) * frameTime());
        // A gap of 1 m or more is not smoothed: the body keeps its animated height, and the next
        // pass starts from there.
        if (!JustCalculateBodyPosition &&
            std::fabs(Animation_Y_BodyPosition - LastBodyPositionY) < 1)
            anim->setBodyPosition(NewAnimationBodyPosition);
        LastBodyPositionY = anim->bodyPosition().y;
    } else if (TheresGroundBelow && !BlockBodyPositioning) {
        // With dynamic placing off the height eases back to the animation's; y is overwritten
        // below, so a leftover offset no longer lowers the body.
        NewAnimationBodyPosition = anim->bodyPosition() + up * BodyPositionOffset;
        NewAnimationBodyPosition.y =
            lerp(LastBodyPositionY, Animation_Y_BodyPosition, UpAndDownForce * frameTime());
        anim->setBodyPosition(NewAnimationBodyPosition);
        LastBodyPositionY = anim->bodyPosition().y;
    }
}

} // namespace lh
