#pragma once

#include "platform/math/Quat.h"

namespace lh {

class SceneObject;

// Turns `upper` and `lower` (a limb: `lower` a descendant of `upper`, `end` of `lower`) so that
// `end` reaches `target`; out of reach, the limb points at it fully stretched. The bend plane is
// the one the limb has now; `bendHint` (world) decides it when the limb is straight.
void solveTwoBone(SceneObject& upper, SceneObject& lower, SceneObject& end, Vec3 target,
                  Vec3 bendHint);

// Turns `bone` so that its facing (`faceLocal`, in the bone's own axes) points `weight` of the
// way towards `target`, at most `maxDegrees` away from where it faces now.
void turnTowards(SceneObject& bone, Vec3 faceLocal, Vec3 target, float weight, float maxDegrees);

} // namespace lh
