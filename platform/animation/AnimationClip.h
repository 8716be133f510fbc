#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/HumanBone.h"
#include "platform/core/Arg.h"
#include "platform/math/Quat.h"

namespace lh {

struct Vec3Key {
    float time = 0;
    Vec3 value;
};
struct QuatKey {
    float time = 0;
    Quat value;
};
struct FloatKey {
    float time = 0;
    float value = 0;
};

// One bone's keys: local offsets over its bind pose (rotations made from Euler degrees at load).
struct BoneCurve {
    HumanBone bone = HumanBone::Hips;
    std::vector<Vec3Key> position;
    std::vector<QuatKey> rotation;
};

struct ClipEvent {
    float time = 0;       ///< seconds into the clip
    std::string function; ///< the operation called
    Arg arg;              ///< built once at load, so firing allocates nothing
};

// Root motion between two clip times, in the character's frame at the earlier time.
struct RootDelta {
    Vec3 position;
    float yaw = 0; ///< degrees about up

    // This delta followed by `next` (given in the frame this one ends in).
    RootDelta then(const RootDelta& next) const;
};

// A clip as read from its file; immutable and shared by every animator that plays it.
struct AnimationClip {
    std::string name;
    float length = 0; ///< seconds, > 0
    bool loop = false;
    std::vector<BoneCurve> bones;
    BoneMask posed = 0; ///< bones with keys
    std::vector<Vec3Key> rootPosition;
    std::vector<FloatKey> rootYaw;
    std::vector<ClipEvent> events; ///< by time

    // Root motion from clip time `from` to `to` within one pass (from <= to).
    RootDelta rootDelta(float from, float to) const;
};

// Linear keys; before the first and after the last key the end value holds.
Vec3 sampleKeys(const std::vector<Vec3Key>& keys, float t);
float sampleKeys(const std::vector<FloatKey>& keys, float t);
Quat sampleKeys(const std::vector<QuatKey>& keys, float t); // slerp

} // namespace lh
