#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/HumanBone.h"

namespace lh {

enum class ParameterKind { Float, Bool, Trigger };

struct ParameterDef {
    std::string name;
    ParameterKind kind = ParameterKind::Float;
};

enum class StateKind { Clip, Blend1D, Blend2D };

struct BlendMotion {
    int clip = -1; ///< into AnimatorController::clips
    float x = 0, y = 0;
};
// Motions of one blend at most (weights are worked out in fixed arrays).
inline constexpr size_t kMaxBlendMotions = 16;

struct StateDef {
    std::string name;
    StateKind kind = StateKind::Clip;
    int clip = -1;                ///< Clip
    int paramX = -1, paramY = -1; ///< the blend's float parameters (Y: 2D only)
    std::vector<BlendMotion> motions;
    float speed = 1;
    BoneMask posed = 0; ///< bones any of its clips keys
};

enum class ConditionOp { True, False, Trigger, Greater, Less };

struct Condition {
    int parameter = -1;
    ConditionOp op = ConditionOp::True;
    float threshold = 0;
};

inline constexpr int kAnyState = -1;

struct TransitionDef {
    int from = kAnyState; ///< a state of its layer, or kAnyState
    int to = 0;
    float duration = 0;  ///< cross-fade seconds
    float exitTime = -1; ///< normalized time the source must reach; < 0: none
    std::vector<Condition> when;
};

struct LayerDef {
    std::string name;
    float weight = 1;
    int entry = 0;
    BoneMask mask = kAllBones;
    bool ikPass = false;
    std::vector<StateDef> states;
    std::vector<TransitionDef> transitions;

    int state(std::string_view n) const;
};

// A controller file with its clips, resolved to indices; immutable and shared.
struct AnimatorController {
    std::string file;
    std::vector<ParameterDef> parameters;
    std::vector<LayerDef> layers;
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    size_t longestStateName = 0;

    int parameter(std::string_view n) const;
};

} // namespace lh
