#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Module.h"
#include "platform/math/Vec3.h"

namespace lh {

// The engine's input devices as the game sees them: named virtual buttons and axes (from the
// input bindings), keyboard keys by name ("G", "Space", "Escape"), the mouse and touches.
// Device backends and the headless runner write states; down/up flags last one frame.
class Input : public Module {
public:
    static Input& current(); // the current engine's input

    // Readers.
    static float getAxis(std::string_view name);
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);
    static bool getKey(std::string_view key);
    static bool getKeyDown(std::string_view key);
    static bool getKeyUp(std::string_view key);
    static Vec3 mousePosition();         ///< pixels, z = 0
    static float mouseScroll();          ///< wheel steps this frame

    // Writers (backends, runner).
    void setValue(std::string_view name, float value); // a named input: button held while != 0
    void setKey(std::string_view key, bool down);
    void setMousePosition(Vec3 p) { mouse_ = p; }
    void addScroll(float s) { scroll_ += s; }
    // Names an input may have without a binding file (the runner accepts these).
    bool isKnown(std::string_view name) const;
    void declare(std::string_view name);

    void endOfFrame() override;

private:
    struct State {
        std::string name;
        float value = 0;
        bool down = false, up = false;
    };
    State* find(std::vector<State>& v, std::string_view n);
    const State* find(const std::vector<State>& v, std::string_view n) const;
    void set(std::vector<State>& v, std::string_view n, float value);

    std::vector<State> inputs_;
    std::vector<State> keys_;
    std::vector<std::string> declared_;
    Vec3 mouse_;
    float scroll_ = 0;
};

} // namespace lh
