#pragma once

#include <string>

#include "app/RouteFollower.h"
#include "app/WalkRoute.h"
#include "platform/core/Ref.h"

namespace lh {

class DrivingRoute;
class Engine;
class Input;
class SceneObject;

// Plays a level run of the gameplay scene as a player would, for `--autoplay`: after the intro
// it walks the driver by the named inputs into the vehicle's boarding zone (round the vehicle
// where it stands in the way), boards, starts the engine and drives through the named inputs to the
// loading bay and then to the delivery point (along the level's route where it has one), boarding
// the next vehicle when a level hands one over. On the menu it first clicks through the menu's own
// buttons: play, the free truck (truck 1) and done, the menu's mode, and `level`.
class Autopilot {
  public:
    enum class Result { Playing, Completed, Failed };

    Autopilot() = default;
    explicit Autopilot(int level) : level_(level) {}

    // One decision before each frame.
    Result step(Engine& e, Input& input);
    // Why the run failed, for the last line: "the run failed", "level 4 is locked".
    const std::string& failure() const { return failure_; }
    // The level being played: the one it is heading for while still on the menu.
    int level() const;

    float cruiseSpeed = 12;    ///< m/s it holds on the way
    float fullSteerAngle = 25; ///< degrees off course that take full steering
    float menuPause = 0.5f;    ///< seconds between two clicks on the menu, as a player reads it
    float walkMargin = 0.7f;   ///< m kept round the vehicle on foot: the driver's width and some
    float walkReach = 0.4f;    ///< m from a waypoint that counts as reaching it

  private:
    Result menuStep(Engine& e);
    Result fail(std::string why);
    void walkTo(SceneObject& driver, SceneObject& zone, SceneObject& vehicle, Input& input);

    int level_ = 1;
    bool onMenu_ = false;
    bool truckPicked_ = false;
    bool introSeen_ = false; ///< the level's intro has hidden the on-foot camera
    double nextClick_ = 0;
    std::string failure_;
    WalkRoute route_;
    RouteFollower follower_;
    Ref<SceneObject> followed_; ///< the vehicle follower_ drives
    Ref<DrivingRoute> road_;    ///< the level's route, when it has one
    Ref<SceneObject> zone_;     ///< the boarding zone route_ leads to
};

} // namespace lh
