#pragma once

namespace lh {

class Engine;
class Input;

// Plays a level run of the gameplay scene as a player would, for `--autoplay`: after the intro
// it puts the driver in the vehicle's boarding zone (he cannot walk yet), boards, starts the
// engine and drives through the named inputs to the loading bay and then to the delivery point,
// boarding the next vehicle when a level hands one over.
class Autopilot {
  public:
    enum class Result { Playing, Completed, Failed };

    // One decision before each frame.
    Result step(Engine& e, Input& input);

    float cruiseSpeed = 12;    ///< m/s it holds on the way
    float fullSteerAngle = 25; ///< degrees off course that take full steering
};

} // namespace lh
