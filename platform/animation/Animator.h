#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/HumanBone.h"
#include "platform/core/Component.h"
#include "platform/math/Quat.h"

namespace lh {

class SceneObject;

enum class AnimatorUpdateMode { Normal, AnimatePhysics };
enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

// A parameter's value as the dump shows it (bools and triggers as 0 or 1).
struct AnimatorParameter {
    std::string name;
    ParameterKind kind = ParameterKind::Float;
    float value = 0;

    static void reflect(RecordBuilder<AnimatorParameter>& b) {
        b.field<&AnimatorParameter::name>()
            .field<&AnimatorParameter::kind>({"Float", "Bool", "Trigger"})
            .field<&AnimatorParameter::value>();
    }
};

// A layer as the dump shows it.
struct AnimatorLayer {
    std::string name;
    float weight = 0;
    std::string state;   ///< playing (the source while a cross-fade lasts)
    float stateTime = 0; ///< seconds in it
    std::string next;    ///< the state fading in; empty when none

    static void reflect(RecordBuilder<AnimatorLayer>& b) {
        b.field<&AnimatorLayer::name>()
            .field<&AnimatorLayer::weight>()
            .field<&AnimatorLayer::state>()
            .field<&AnimatorLayer::stateTime>()
            .unit("s")
            .field<&AnimatorLayer::next>();
    }
};

// The animation state machine of an object and the pose of its humanoid bones, stepped by the
// animation server: the state machine (parameters, transitions, cross-fades), the clips' events,
// the pose, root motion, the components' IK hooks and the IK solver. Without a controller it only
// keeps the state played by name and its clock. docs/ANIMATION.md has the files and the order.
class Animator : public Component {
  public:
    std::string controller;       ///< assets/animation/<controller>.controller.json; empty: none
    bool applyRootMotion = false; ///< move the object by the clips' root curves
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1;     ///< playback rate
    std::string state;   ///< layer 0's state playing; set in a scene: the state to start in
    float stateTime = 0; ///< seconds of scaled time in it
    std::vector<AnimatorParameter> parameters; ///< runtime, from the controller
    std::vector<AnimatorLayer> layers;         ///< runtime, from the controller

    // Parameters by name; an unknown name (or a parameter of another kind) is logged once and
    // ignored. None of these allocate once the controller is loaded.
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const; ///< triggers read as bools too
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);

    void setLayerWeight(int layer, float weight); ///< clamped to 0..1; layer 0 always poses fully
    float getLayerWeight(int layer) const;

    // Jumps to a state of a layer at its start, dropping any cross-fade.
    void play(std::string stateName, int layer = 0);
    void play(std::string_view stateName, int layer = 0);
    void play(const char* stateName, int layer = 0) { play(std::string_view(stateName), layer); }
    std::string_view currentState(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    float normalizedTime(
        int layer = 0) const; ///< passes of the current state (1.5: halfway through the second)

    SceneObject* getBoneTransform(HumanBone bone) const;

    // The body (the hips) in world space; set from an IK pass, it moves the whole pose for
    // this step only. Without hips, the object's position (and setting it does nothing).
    Vec3 bodyPosition() const;
    void setBodyPosition(Vec3 worldPosition);

    // IK goals, set from onAnimatorIK hooks; weights go back to 0 after each step. Until a hook
    // sets them, a limb's goal is where the animation puts its end bone this step.
    void setIKPosition(AvatarIKGoal goal, Vec3 worldPosition);
    void setIKPositionWeight(AvatarIKGoal goal, float weight);
    void setIKRotation(AvatarIKGoal goal, Quat worldRotation);
    void setIKRotationWeight(AvatarIKGoal goal, float weight);
    Vec3 getIKPosition(AvatarIKGoal goal) const;
    Quat getIKRotation(AvatarIKGoal goal) const;
    void setLookAtPosition(Vec3 worldPosition);
    void setLookAtWeight(float weight, float body = 0, float head = 1, float eyes = 0,
                         float clamp = 0.5f);

    // Root motion of the last step, in world space.
    Vec3 deltaPosition() const { return deltaPosition_; }
    Quat deltaRotation() const { return deltaRotation_; }
    Vec3 velocity() const { return velocity_; }

    bool hasController() const { return ctrl_ != nullptr; }
    const AnimatorController* controllerData() const { return ctrl_.get(); }

    // One step of `dt` scaled seconds (before the animator's speed).
    void advance(float dt);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void reflect(TypeBuilder<Animator>& b);

  private:
    struct Playing {
        int state = -1;
        float time = 0, prevTime = 0; ///< normalized: passes of the state
        float seconds = 0;
        bool fresh = true; ///< not stepped yet: events at time 0 are due
    };
    struct LayerRun {
        Playing cur, next;
        Playing out; ///< faded out in this step; its events of the step are still due
        bool fading = false, hasOut = false;
        float fade = 0, fadeDuration = 0;
    };
    struct Goal {
        Vec3 position;
        Quat rotation;
        float positionWeight = 0, rotationWeight = 0;
    };
    struct LookAt {
        Vec3 position;
        float weight = 0, body = 0, head = 1, eyes = 0, clamp = 0.5f;
    };
    struct BonePose {
        Vec3 position;
        Quat rotation;
    };

    void playByName(std::string stateName);
    void bind();
    void ensureBound() {
        if (!bound_ || controller != boundName_) bind();
    }
    int param(std::string_view name, ParameterKind kind, bool triggerReadsAsBool) const;
    void warnParameter(std::string_view name, const char* problem) const;
    void enter(Playing& p, int stateIndex);
    void publish(int layer);
    void motionWeights(const StateDef& s, float* w) const;
    // Calls fn(clip, weight) for each clip of a state with a share of `weight` above 0.
    template <class Fn> void forEachWeightedClip(const StateDef& s, float weight, Fn&& fn) const;
    int heaviestMotion(const StateDef& s, const float* w) const;
    const AnimationClip& leadClip(const StateDef& s, const float* w) const;
    float stateLength(const StateDef& s, const float* w) const;
    bool conditionsHold(const TransitionDef& t) const;
    void startTransition(int layer, const TransitionDef& t);
    void runStateMachine(int layer);
    void stepPlaying(const LayerDef& l, Playing& p, float dt);
    void advanceLayer(int layer, float dt);
    bool fireEvents(const LayerDef& l, Playing& p); // false: the animator changed under it
    void callEvent(const ClipEvent& e);
    void accumulate(const StateDef& s, const Playing& p, float weight, BonePose* sum,
                    float* rotWeight);
    void pose();
    void rootMotion(float dt);
    void runHooks();
    void goalsFromPose();
    void solveIK();

    std::shared_ptr<const AnimatorController> ctrl_;
    std::string loadedName_; ///< the controller ctrl_ was read for
    std::string boundName_;  ///< the controller the runtime state was built for
    bool bound_ = false;
    uint64_t generation_ = 0; ///< counts state entries, so events notice a play() they cause
    std::vector<LayerRun> runs_;
    std::array<SceneObject*, kHumanBoneCount> bones_{};
    std::array<BonePose, kHumanBoneCount> bind_{};
    std::array<Vec3, kHumanBoneCount> face_{}; ///< the character's forward in each bone's axes
    BoneMask driven_ = 0;                      ///< the bones the rig has
    std::array<Goal, 4> goals_{};
    LookAt lookAt_;
    Vec3 deltaPosition_, velocity_;
    Quat deltaRotation_;
    mutable std::vector<std::string> warned_; ///< parameter names already logged
};

} // namespace lh
