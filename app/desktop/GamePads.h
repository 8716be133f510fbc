#pragma once

#include <vector>

#include "app/desktop/DesktopUi.h"

namespace lh {

// Every game controller present or plugged in later, its buttons and axes into Input. Pads are
// known by their instance id, which SDL gives anew on each plug-in, so one pulled out and put
// back is opened again as a new pad.
class GamePads : public DesktopPart {
  public:
    void start(const DesktopContext& c) override;
    bool event(const SDL_Event& e) override;
    void stop() override;

  private:
    struct Pad {
        SDL_JoystickID id;
        SDL_GameController* controller;
    };
    void open(int deviceIndex);
    void close(SDL_JoystickID id);

    Engine* engine_ = nullptr;
    std::vector<Pad> pads_;
};

} // namespace lh
