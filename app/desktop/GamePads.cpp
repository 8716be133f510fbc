/*
 * Opens SDL game controllers and passes their buttons and axes on to Input under SDL's own names
 * for them. start() opens what is already plugged in, event() follows arrivals and departures and
 * forwards input, and stop() closes what is still open. pads_ owns the open handles: open() adds
 * one once SDL has opened it, close() and stop() give them back.
 */
#include "app/desktop/GamePads.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/input/Input.h"

namespace lh {

namespace {

// SDL's range is lopsided: 32767 gives 1, but -32768 gives about -1.00003, which the clamp brings
// back to -1.
float axisValue(Sint16 raw) {
    return std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
}

// A pad that leaves must not leave its buttons held or its sticks pushed.
void releaseAll(Input& in) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(b)))
            in.setPadButton(n, false);
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        if (const char* n = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(a)))
            in.setPadAxis(n, 0);
}

} // namespace

void GamePads::start(const DesktopContext& c) {
    engine_ = &c.engine;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        open(i);
}

void GamePads::stop() {
    for (Pad& p : pads_)
        SDL_GameControllerClose(p.controller);
    pads_.clear();
}

// A device index holds only until devices come or go, so the instance id is what is kept. A pad
// can be announced by start(), by a joystick event and by a controller event; the id check keeps
// it from being opened and listed twice.
void GamePads::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; })) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::error("game controller " + std::to_string(deviceIndex) +
                   ": cannot open: " + printable(SDL_GetError()));
        return;
    }
    pads_.push_back({id, c});
    const char* name = SDL_GameControllerName(c);
    Log::info("game controller connected: " + printable(name ? name : "unnamed"));
}

// An id not in pads_ is ignored, so when one pad's removal comes both as a joystick and as a
// controller event, the second does nothing.
void GamePads::close(SDL_JoystickID id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
    Log::info("game controller disconnected");
    if (engine_) releaseAll(*engine_->servers().input);
}

bool GamePads::event(const SDL_Event& ev) {
    switch (ev.type) {
    // A joystick that gains a controller mapping after it was plugged in comes as a joystick.
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_JOYDEVICEADDED:
        // On arrival SDL puts a device index in "which", on removal an instance id, so open() and
        // close() take different arguments.
        open(ev.type == SDL_JOYDEVICEADDED ? ev.jdevice.which : ev.cdevice.which);
        return false;
    case SDL_CONTROLLERDEVICEREMOVED:
        close(ev.cdevice.which);
        return false;
    case SDL_JOYDEVICEREMOVED:
        close(ev.jdevice.which);
        return false;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (!engine_) return false;
        if (const char* n =
                SDL_GameControllerGetStringForButton(SDL_GameControllerButton(ev.cbutton.button)))
            engine_->servers().input->setPadButton(n, ev.type == SDL_CONTROLLERBUTTONDOWN);
        return false;
    case SDL_CONTROLLERAXISMOTION:
        if (!engine_) return false;
        // Input keeps the sticks' dead zone.
        if (const char* n =
                SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(ev.caxis.axis)))
            engine_->servers().input->setPadAxis(n, axisValue(ev.caxis.value));
        return false;
    default:
        return false;
    }
}

} // namespace lh
