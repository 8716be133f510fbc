#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace lh {

// Stands its object (a camera) where it frames the chosen level, from that level's own places,
// so a shot follows the level's layout: by the spot `from` and the spot `to` it faces, in the
// frame of the flat line from one to the other (x right, y up, z towards `to`). It looks at the
// point `aim` of the way from `from` to `to`, `lookHeight` up. A list with one entry serves
// every level; a level whose entry is unset (or missing) leaves the object where it is.
class LevelShot : public Component {
  public:
    std::vector<Ref<SceneObject>> from; ///< per level (index level - 1), or one for all
    std::vector<Ref<SceneObject>> to;
    Vec3 offset{0, 6, -12}; ///< m from `from`, in the line's frame
    float aim = 0.3f;       ///< 0: look at `from`, 1: at `to`
    float lookHeight = 1;   ///< m
    float drift = 0;        ///< m/s the camera creeps along the line while shown
    float shownFor = 0;     ///< s of scaled time since it was last shown

    void onEnable() override { shownFor = 0; }
    void lateUpdate() override;

    // The pose for a level, false when that level has no places.
    bool framing(int level, Vec3& eye, Vec3& target) const;

    static void reflect(TypeBuilder<LevelShot>& b) {
        b.field<&LevelShot::from>()
            .field<&LevelShot::to>()
            .field<&LevelShot::offset>()
            .unit("m")
            .field<&LevelShot::aim>()
            .field<&LevelShot::lookHeight>()
            .unit("m")
            .field<&LevelShot::drift>()
            .unit("m/s")
            .field<&LevelShot::shownFor>()
            .unit("s")
            .state();
    }
};

// The entry of a per-level list for a level: its own, or the one entry that serves all; null
// when there is none.
SceneObject* levelEntry(const std::vector<Ref<SceneObject>>& list, int level);

} // namespace lh
