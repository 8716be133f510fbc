/*
 * Feeds scripted controller actions to the game through an SDL virtual joystick. beginFrame()
 * picks up the next finished line of a text file, apply() decodes it, and plug() and unplug()
 * attach and detach the device. While nothing is plugged in, joystick_ is null and button and axis
 * actions have no effect. A line that cannot be understood ends the process through refuse().
 */
#include "app/desktop/VirtualPad.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace lh {

namespace {

constexpr const char* kVariable = "LONGHAUL_TEST_PAD";

[[noreturn]] void refuse(const std::string& what) {
    std::fprintf(stderr, "longhaul: %s: %s\n", kVariable, what.c_str());
    std::exit(2);
}

} // namespace

std::unique_ptr<VirtualPad> VirtualPad::fromEnvironment() {
    const char* env = std::getenv(kVariable);
    // An empty variable counts as unset. The file itself is not checked here; it may appear later.
    if (!env || !*env) return nullptr;
    auto pad = std::make_unique<VirtualPad>();
    pad->path_ = env;
    return pad;
}

void VirtualPad::apply(const nlohmann::json& j) {
    if (!j.is_object()) refuse(path_ + ": each line is one JSON object");
    if (j.contains("plug") && j["plug"].is_boolean()) {
        j["plug"].get<bool>() ? plug() : unplug();
        return;
    }
    if (j.contains("button") && j["button"].is_string()) {
        // The mapping made in plug() is the identity, so SDL's number for the named button is also
        // the virtual joystick's button index.
        int b = SDL_GameControllerGetButtonFromString(j["button"].get<std::string>().c_str());
        if (b < 0) refuse(path_ + ": no such button " + j["button"].dump());
        // Without "down" the action is a press; a "down" that is not true releases the button.
        bool down = !j.contains("down") || j["down"] == true;
        if (joystick_) SDL_JoystickSetVirtualButton(joystick_, b, Uint8(down));
        return;
    }
    if (j.contains("axis") && j["axis"].is_string() && j.contains("value") &&
        j["value"].is_number()) {
        int a = SDL_GameControllerGetAxisFromString(j["axis"].get<std::string>().c_str());
        if (a < 0) refuse(path_ + ": no such axis " + j["axis"].dump());
        // Clamped first, so the product below stays within -32767..32767 and fits an Sint16.
        float v = std::clamp(j["value"].get<float>(), -1.0f, 1.0f);
        if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, a, Sint16(v * 32767));
        return;
    }
    refuse(path_ + ": an action plugs, presses a button or moves an axis: " + j.dump());
}

// Buttons and axes in SDL's game-controller order, so the mapping is the identity.
void VirtualPad::plug() {
    if (joystick_) return;
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) refuse(std::string("cannot attach a virtual pad: ") + SDL_GetError());
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    // An SDL mapping line: GUID, name, then pairs such as "a:b0" or "leftx:a0". Without it SDL
    // would not know which joystick input is which controller button.
    std::string mapping = std::string(guid) + ",Long Haul test pad,";
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(b)))
            mapping += std::string(n) + ":b" + std::to_string(b) + ",";
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        if (const char* n = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(a)))
            mapping += std::string(n) + ":a" + std::to_string(a) + ",";
    SDL_GameControllerAddMapping(mapping.c_str());
    joystick_ = SDL_JoystickOpen(index);
    if (!joystick_) refuse(std::string("cannot open the virtual pad: ") + SDL_GetError());
    // The instance id stays with the device, while its index can shift as other pads come and go;
    // unplug() searches by this id.
    id_ = SDL_JoystickInstanceID(joystick_);
    // Triggers rest at their lowest value.
    for (int a : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
        SDL_JoystickSetVirtualAxis(joystick_, a, -32768);
}

void VirtualPad::unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    id_ = -1;
}

void VirtualPad::beginFrame(Engine&) {
    std::ifstream in(path_, std::ios::binary);
    // A file that does not exist yet just means no actions so far.
    if (!in) return;
    in.seekg(std::streamoff(read_));
    std::string line;
    // Only whole lines: the writer may be half way through the next one. One action a frame:
    // SDL reports a pad's state as it is at each update, so a press and a release in one frame
    // would never be seen.
    while (std::getline(in, line) && !in.eof()) {
        // Counts the newline that getline() dropped: {"plug": true} is 14 characters and moves the
        // position by 15. Binary mode keeps this a true byte count. An unfinished line ends the
        // loop before this point, so it is read again next frame.
        read_ += line.size() + 1;
        // A blank line is passed over without using up the frame's one action.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With exceptions off, bad text gives a discarded value, reported below.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) refuse(path_ + ": not JSON: " + line);
        apply(j);
        return;
    }
}

void VirtualPad::stop() {
    unplug();
}

} // namespace lh
