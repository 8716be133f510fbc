#pragma once

#include <string>

namespace lh {

class Engine;

// Where a run stands, rewritten as one JSON object a few times a second for a program that
// plays along (a test steering by it): time, scene, the driver's and the truck's position and
// heading, the map marker (the current target), the level's road, the buttons shown, and the kit
// character's pose and weapon (in hand, aiming, rounds). Each write replaces the file whole, so a
// reader never sees half of one.
class RunStatus {
  public:
    explicit RunStatus(std::string path) : path_(std::move(path)) {}
    // After a frame: writes when the last write is old enough. False when the file cannot be
    // written (the run goes on).
    bool step(Engine& e);
    std::string text(Engine& e) const;

  private:
    std::string path_;
    double last_ = -1;
};

} // namespace lh
