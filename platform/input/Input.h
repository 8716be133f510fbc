#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Module.h"
#include "platform/math/Vec3.h"

namespace lh {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vec3 position; ///< pixels, origin top left, y down, z 0
    TouchPhase phase = TouchPhase::Began;
};

// The engine's input devices as the game sees them: named virtual buttons and axes (from the
// input bindings), keyboard keys by name ("G", "Space", "Escape"), the mouse and touches.
// Device backends and the headless runner write states; down/up flags last one frame.
class Input : public Module {
  public:
    // Reads the key bindings of the current engine's assets folder (input.json), if it has one.
    Input();

    static Input& current(); // the current engine's input; throws std::logic_error without one

    // Readers.
    static float getAxis(std::string_view name);
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);
    static bool getKey(std::string_view key);
    static bool getKeyDown(std::string_view key);
    static bool getKeyUp(std::string_view key);
    static Vec3 mousePosition(); ///< pixels, z = 0
    static float mouseScroll();  ///< wheel steps this frame
    // Fingers on the screen this frame, in the order they touched; one that lifted stays listed
    // with phase Ended until the end of the frame.
    static int touchCount();
    static const Touch& touch(int index); ///< index in 0..touchCount()-1

    // Writers (backends, runner).
    void setValue(std::string_view name, float value); // a named input: button held while != 0
    void setKey(std::string_view key, bool down);
    void setMousePosition(Vec3 p) { mouse_ = p; }
    void addScroll(float s) { scroll_ += s; }
    // A finger touches or moves (Began the first time, then Moved), or lifts.
    void setTouch(int fingerId, Vec3 position);
    void endTouch(int fingerId);
    // Names an input may have without a binding file (the runner accepts these).
    bool isKnown(std::string_view name) const;
    void declare(std::string_view name);

    // Keys that drive a named input as well: an axis reads +1 while one of its positive keys is
    // held and -1 for a negative one (a value set by name wins); a button is held with any key.
    void bindKeys(std::string_view name, std::vector<std::string> positive,
                  std::vector<std::string> negative = {});
    // {"Vertical": {"positive": ["W", "UpArrow"], "negative": ["S", "DownArrow"]}, ...}; a
    // malformed file is logged and its bindings skipped.
    void loadBindings(const std::string& path);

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
    struct KeyBinding {
        std::string name;
        std::vector<std::string> positive, negative;
    };
    const KeyBinding* binding(std::string_view name) const;
    float keyValue(std::string_view name) const;
    std::vector<KeyBinding> bindings_;

    std::vector<State> inputs_;
    std::vector<State> keys_;
    std::vector<std::string> declared_;
    Vec3 mouse_;
    std::vector<Touch> touches_;
    float scroll_ = 0;
};

} // namespace lh
