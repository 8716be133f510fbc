#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

// Puts its object on the chosen level's spot each time it is shown, so scenery shared by the
// levels (the finish, its effects) stands where the level has it; hidden for good in a level
// with no spot. A list with one entry serves every level.
class LevelPlace : public Component {
  public:
    std::vector<Ref<SceneObject>> at; ///< per level (index level - 1), or one for all
    Vec3 offset;                      ///< m, in the spot's frame

    void onEnable() override { place(); }
    void start() override;
    void place();

    static void reflect(TypeBuilder<LevelPlace>& b) {
        b.field<&LevelPlace::at>().field<&LevelPlace::offset>().unit("m");
    }
};

} // namespace lh
