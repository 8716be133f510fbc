#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lh {

// The bones of a humanoid rig; a bone is the descendant of the animator's object of that name.
enum class HumanBone {
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    LeftToes,
    RightToes
};
inline constexpr int kHumanBoneCount = int(HumanBone::RightToes) + 1;

// One bit per bone (bone n is bit n).
using BoneMask = uint32_t;
inline constexpr BoneMask kAllBones = (BoneMask(1) << kHumanBoneCount) - 1;
constexpr BoneMask boneBit(HumanBone b) {
    return BoneMask(1) << int(b);
}

inline constexpr std::array<std::string_view, kHumanBoneCount> kHumanBoneNames = {
    "Hips",          "Spine",         "Chest",         "UpperChest",   "Neck",
    "Head",          "LeftShoulder",  "RightShoulder", "LeftUpperArm", "RightUpperArm",
    "LeftLowerArm",  "RightLowerArm", "LeftHand",      "RightHand",    "LeftUpperLeg",
    "RightUpperLeg", "LeftLowerLeg",  "RightLowerLeg", "LeftFoot",     "RightFoot",
    "LeftToes",      "RightToes"};

constexpr std::string_view humanBoneName(HumanBone b) {
    return kHumanBoneNames[size_t(b)];
}
// -1 when `name` is no bone's.
constexpr int humanBoneIndex(std::string_view name) {
    for (size_t i = 0; i < kHumanBoneNames.size(); ++i)
        if (kHumanBoneNames[i] == name) return int(i);
    return -1;
}

} // namespace lh
