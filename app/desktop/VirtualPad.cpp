#include "app/desktop/VirtualPad.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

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
    if (!env || !*env) return nullptr;
    const std::string path = env;
    nlohmann::json list = nlohmann::json::parse(std::ifstream(path), nullptr, false);
    if (!list.is_array()) refuse(path + ": expected a JSON array of actions");
    auto pad = std::make_unique<VirtualPad>();
    try {
        pad->read(list, path);
    } catch (const nlohmann::json::exception& e) {
        refuse(path + ": " + e.what());
    }
    return pad;
}

void VirtualPad::read(const nlohmann::json& list, const std::string& path) {
    for (const auto& j : list) {
        if (!j.is_object() || !j.contains("at") || !j["at"].is_number())
            refuse(path + ": every action needs a number \"at\"");
        Action a;
        a.at = j["at"].get<double>();
        if (j.contains("plug")) {
            a.kind = j["plug"].get<bool>() ? Action::Kind::Plug : Action::Kind::Unplug;
        } else if (j.contains("button")) {
            a.kind = Action::Kind::Button;
            a.index = SDL_GameControllerGetButtonFromString(j["button"].get<std::string>().c_str());
            a.value = j.value("down", true) ? 1.0f : 0.0f;
            if (a.index < 0) refuse(path + ": no such button " + j["button"].dump());
        } else if (j.contains("axis")) {
            a.kind = Action::Kind::Axis;
            a.index = SDL_GameControllerGetAxisFromString(j["axis"].get<std::string>().c_str());
            a.value = j.value("value", 0.0f);
            if (a.index < 0) refuse(path + ": no such axis " + j["axis"].dump());
        } else {
            refuse(path + ": an action plugs, presses a button or moves an axis");
        }
        actions_.push_back(a);
    }
}

// Buttons and axes in SDL's game-controller order, so the mapping is the identity.
void VirtualPad::plug() {
    if (joystick_) return;
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0) refuse(std::string("cannot attach a virtual pad: ") + SDL_GetError());
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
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

void VirtualPad::beginFrame(Engine& e) {
    double t = e.time.unscaledTime;
    while (next_ < actions_.size() && actions_[next_].at <= t + 1e-9) {
        const Action& a = actions_[next_++];
        switch (a.kind) {
        case Action::Kind::Plug:
            plug();
            break;
        case Action::Kind::Unplug:
            unplug();
            break;
        case Action::Kind::Button:
            if (joystick_) SDL_JoystickSetVirtualButton(joystick_, a.index, Uint8(a.value != 0));
            break;
        case Action::Kind::Axis:
            if (joystick_)
                SDL_JoystickSetVirtualAxis(joystick_, a.index,
                                           Sint16(std::clamp(a.value, -1.0f, 1.0f) * 32767));
            break;
        }
    }
}

void VirtualPad::stop() {
    unplug();
}

} // namespace lh
