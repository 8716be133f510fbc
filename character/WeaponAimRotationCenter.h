#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Quat.h"

namespace lh {

// The hand positions on the character's weapon pivot, one per weapon kind, with the rest pose
// of each recorded at the first frame so recoil can spring back to it.
class WeaponAimRotationCenter : public Component {
  public:
    int WeaponPositionsLengh = 0;
    std::vector<std::string> WeaponPositionName;
    std::vector<Ref<SceneObject>> WeaponPositionTransform; ///< children of the weapon pivot
    std::vector<int> ID;
    std::vector<Vec3> _storedLocalPositions;
    std::vector<Quat> _storedLocalRotations;

    void start() override;
    void StoreLocalTransform();
    // Authoring: a new empty child of the pivot named `name`, with its entry in every list.
    void CreateWeaponPositionReference(std::string name);
    // Authoring: the position at `index` and its entries go; the child object is destroyed.
    void RemoveWeaponPositionReference(int index);

    static void reflect(TypeBuilder<WeaponAimRotationCenter>& b);
};

} // namespace lh
