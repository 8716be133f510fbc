#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Module.h"
#include "platform/input/InputTap.h"
#include "platform/math/Vec3.h"

namespace lh {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vec3 position; ///< pixels, origin top left, y down, z 0
    TouchPhase phase = TouchPhase::Began;
};

// One analog source of a named input, scaled: "mouse:x", "pad:leftx", a key, ...
struct AxisSource {
    std::string source;
    float scale = 1;
};

// What drives one named input. Every source is a device name:
// - a key: "A".."Z", "0".."9", "F1".."F12", "Space", "Return", "KeypadEnter", "Escape", "Tab",
//   "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt",
//   "RightAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", and the mouse buttons
//   "Mouse0" (left), "Mouse1" (right), "Mouse2" (middle). Any other name is a key as well.
// - "pad:" and a game-controller button ("pad:a", "pad:b", "pad:x", "pad:y", "pad:back",
//   "pad:guide", "pad:start", "pad:leftstick", "pad:rightstick", "pad:leftshoulder",
//   "pad:rightshoulder", "pad:dpup", "pad:dpdown", "pad:dpleft", "pad:dpright") or axis
//   ("pad:leftx", "pad:lefty", "pad:rightx", "pad:righty", "pad:lefttrigger",
//   "pad:righttrigger"); as a button an axis is held beyond 0.5. Sticks read 0 inside 0.15.
// - "mouse:x", "mouse:y" (pixels moved this frame, right and down positive) and "mouse:wheel"
//   (steps this frame); analog only.
// A leading "-" flips a source: "-pad:lefty" is the stick pushed up, held beyond -0.5.
struct InputBinding {
    std::string name;
    std::vector<std::string> positive; ///< value +1 while one is held; holds the button
    std::vector<std::string> negative; ///< value -1 while one is held; holds the button
    std::vector<std::string> buttons;  ///< hold the button only, the value stays
    std::vector<AxisSource> axes;      ///< added to the value, times their scale
    // How the keys' value (positive minus negative) follows them, as a stick would; 0 for at once.
    float sensitivity = 0; ///< units/s towards the direction held
    float gravity = 0;     ///< units/s back to 0 once no direction is held
    float dead = 0;        ///< keys' and pad's value below this reads 0
    bool snap = false;     ///< the other direction pressed starts from 0, not from the value
};

// A named input for a reader that asks every frame: the first read finds it by name, later ones
// go straight to it. It still sees an input bound or set by name after it was first read, and
// looks again in another engine's input.
class InputName {
  public:
    explicit InputName(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

  private:
    friend class Input;
    static constexpr size_t kNone = size_t(-1);
    std::string name_;
    uint64_t input_ = 0; // the input it was found in (0: not yet)
    size_t binding_ = kNone, state_ = kNone;
    size_t bindingsSeen_ = 0, statesSeen_ = 0; // how far the search went
};

// The engine's input devices as the game sees them: named virtual buttons and axes (from the
// input bindings), keyboard keys by name ("G", "Space", "Escape"), the mouse, a game controller
// and touches. Device backends and the headless runner write states; down/up flags and mouse
// motion last one frame. Reading never allocates.
//
// The bindings file (assets/input.json; a rebinding screen writes the same to a user file) is an
// object of named inputs, each listing its sources:
//   {"Horizontal": {"positive": ["D", "RightArrow", "pad:dpright"],
//                   "negative": ["A", "LeftArrow", "pad:dpleft"], "axes": ["pad:leftx"]},
//    "Mouse X": {"axes": [{"source": "mouse:x", "scale": 0.1}, "pad:rightx"]},
//    "Fire1": {"positive": ["Mouse0", "pad:righttrigger"]},
//    "Crouch": {"buttons": ["C", "pad:b"], "axes": ["-pad:dpdown", "pad:dpup"]}}
// An axis source is a name or {"source": name, "scale": number}. An entry may add "sensitivity"
// and "gravity" (units per second, at least 0), "dead" (0..1) and "snap" (true or false):
//   {"Horizontal": {"positive": ["D"], "negative": ["A"], "sensitivity": 3, "gravity": 3,
//                   "snap": true}}
// With a sensitivity the keys' part moves towards +1 or -1 at that rate while a direction is
// held and back to 0 at the gravity's rate (at once without one) when none is; with snap,
// pressing the other direction first drops it to 0. A named input's value is the value set by
// name when that is not 0 (exact and at once: scripts and the autopilot set these); otherwise
// the keys' part plus the keys' and pad's axes, within -1..1 and 0 inside "dead", plus the
// mouse's axes. Its button is held while the value set by
// name is not 0, a positive or a negative source is held (not both directions at once) or a
// buttons source is held; the axes never hold it, so one name can be a button and an axis.
class Input : public Module {
  public:
    // Reads the bindings of the current engine's assets folder (input.json), if it has one.
    Input();

    static Input& current(); // the current engine's input; throws std::logic_error without one

    // Readers.
    static float getAxis(std::string_view name);
    // The same with the keys as they are, not as their ramp has them (for menus: a tap moves).
    static float getAxisRaw(std::string_view name);
    static bool getButton(std::string_view name);
    static bool getButtonDown(std::string_view name);
    static bool getButtonUp(std::string_view name);
    static float getAxis(InputName& name);
    static bool getButton(InputName& name);
    static bool getButtonDown(InputName& name);
    static bool getButtonUp(InputName& name);
    static bool getKey(std::string_view key);
    static bool getKeyDown(std::string_view key);
    static bool getKeyUp(std::string_view key);
    static Vec3 mousePosition();                 ///< pixels, z = 0
    static Vec3 mouseDelta();                    ///< pixels moved this frame, y down, z = 0
    static float mouseScroll();                  ///< wheel steps this frame
    static float padAxis(std::string_view axis); ///< "leftx", ...: -1..1 (triggers 0..1)
    static bool padButton(std::string_view button);
    // Whether a name is one of the game-controller buttons or axes this input reads.
    static bool isPadButtonName(std::string_view name);
    static bool isPadAxisName(std::string_view name);
    // Fingers on the screen this frame, in the order they touched; one that lifted stays listed
    // with phase Ended until the end of the frame.
    static int touchCount();
    static const Touch& touch(int index); ///< index in 0..touchCount()-1

    // Writers (backends, runner).
    void setValue(std::string_view name, float value); // a named input: button held while != 0
    void setKey(std::string_view key, bool down);
    void setMouseButton(int button, bool down); ///< 0 left, 1 right, 2 middle: keys "MouseN"
    void setMousePosition(Vec3 p);
    void addMouseDelta(float dx, float dy);
    void addScroll(float s);
    // Game-controller names as above without "pad:"; an unknown name is ignored.
    void setPadButton(std::string_view button, bool down);
    void setPadAxis(std::string_view axis, float value);
    // A finger touches or moves (Began the first time, then Moved), or lifts.
    void setTouch(int fingerId, Vec3 position);
    void endTouch(int fingerId);
    // Names an input may have without a binding file (the runner accepts these).
    bool isKnown(std::string_view name) const;
    void declare(std::string_view name);
    // Every write above is also told to the tap (null: none; not owned, must outlive its use).
    void setTap(InputTap* tap) { tap_ = tap; }

    // Replaces the binding of its name; returns what is wrong with it ("pad:zz: no such
    // game-controller button or axis"), empty when it was taken.
    std::string bind(InputBinding b);
    // Keys only, for tests and tools: positive and negative lists.
    void bindKeys(std::string_view name, std::vector<std::string> positive,
                  std::vector<std::string> negative = {});
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    // Reads a bindings file over the current bindings. A bad file or entry is one log line
    // naming the file, the entry and the fault; the good entries are kept.
    void loadBindings(const std::string& path);
    // The same for text in memory; `origin` names it in the message. False when it had a fault.
    bool parseBindings(std::string_view text, const std::string& origin);
    // The current bindings in the file's format.
    std::string bindingsText() const;

    void beforeUpdate() override; // the keys' parts move on by the frame's unscaled length
    void endOfFrame() override;
    // The same step of `dt` seconds, for tests.
    void rampKeys(float dt);

  private:
    struct State {
        std::string name;
        float value = 0;
        bool down = false, up = false;
    };
    enum class Device { Key, Pad, MouseX, MouseY, MouseWheel };
    struct Source {
        Device device = Device::Key;
        size_t index = 0; // into keys_ or pad_
        float scale = 1;  // a flipped button source holds below -0.5
    };
    struct Resolved {
        std::vector<Source> positive, negative, buttons, axes;
        float keys = 0; // the keys' part as it follows them
    };

    static State* find(std::vector<State>& v, std::string_view n);
    static const State* find(const std::vector<State>& v, std::string_view n);
    static void set(std::vector<State>& v, std::string_view n, float value);
    size_t stateIndex(std::vector<State>& v, std::string_view n);
    std::string resolve(std::string_view text, float scale, bool analog, Source& out);
    const Resolved* resolved(std::string_view name) const;
    bool held(const Source& s) const;
    bool wentDown(const Source& s) const;
    bool wentUp(const Source& s) const;
    float analog(const Source& s) const;
    float value(std::string_view name, bool ramped = true) const;
    void locate(InputName& n) const;
    const State* stateOf(size_t i) const { return i == InputName::kNone ? nullptr : &inputs_[i]; }
    size_t bindingIndex(std::string_view name) const;
    float valueAt(const State* set, size_t binding, bool ramped) const;
    bool buttonAt(const State* set, size_t binding) const;
    bool edgeAt(const State* set, size_t binding, bool down) const;
    bool anyHeld(const std::vector<Source>& list) const;
    bool sourcesHeld(const Resolved& r) const;
    float keysTarget(const Resolved& r) const;

    std::vector<InputBinding> bindings_;
    std::vector<Resolved> resolved_; // same order as bindings_
    std::vector<State> inputs_;
    std::vector<State> keys_;
    std::vector<State> pad_;     // every game-controller button and axis, made at once
    std::vector<float> padLast_; // pad values at the last end of frame, for axes used as buttons
    std::vector<std::string> declared_;
    std::vector<Touch> touches_;
    Vec3 mouse_, mouseDelta_;
    float scroll_ = 0;
    InputTap* tap_ = nullptr;
    uint64_t serial_; // tells inputs apart for InputName
};

} // namespace lh
