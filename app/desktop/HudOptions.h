#pragma once

#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Ref.h"

namespace lh {

class Engine;
class GlRender;
struct UserSettings;

// The player's two HUD settings over whatever scene runs, both off by default. "Show frame
// rate" shows the scene's frame-rate counters. "Lower the resolution as the game asks" starts
// the scene's quality scalers (they stand inactive in the scene) and honours the resolution they
// ask for: the 3D view is drawn at that share of the window, on top of the render scale.
class HudOptions {
  public:
    // Each frame: after a scene load the two kinds are found again; otherwise it costs a compare.
    void update(Engine& e, const UserSettings& s, GlRender& render);

  private:
    Handle firstRoot_;
    bool known_ = false, fps_ = false, scale_ = false;
    bool scaled_ = false; ///< the render scale is the asked resolution's
    std::vector<Ref<SceneObject>> counters_, scalers_;
};

} // namespace lh
