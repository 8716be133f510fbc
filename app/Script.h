#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vec3.h"

namespace lh {

class Engine;
struct TypeInfo;
struct OpInfo;
struct FieldInfo;

// A bad script or action, with the one line to print.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a script may hold, so that reading and running one stay bounded. `at` is bounded by the
// longest run (kMaxGameSeconds in Options.h).
constexpr size_t kMaxScriptBytes = 1 << 20;
constexpr size_t kMaxScriptActions = 10000;
constexpr int kMaxScriptDepth = 16;      // nesting of arrays and objects, the action list included
constexpr size_t kMaxSnapshots = 100;    // dump actions in one script
constexpr float kMaxCoordinate = 100000; // metres from the origin, for "position"

// One scripted action of a headless run, checked when the script is read.
struct Action {
    enum class Kind {
        Call,
        Click,
        Press,
        Hold,
        Release,
        Key,
        Move,
        Rotate,
        Activate,
        Deactivate,
        Set,
        Dump,
        Drag,
        Touch,
        Mouse,
        Pad,
        Screenshot,
        // Raw device writes, as a recording holds them.
        KeyDown,
        KeyUp,
        MouseTo,
        Wheel,
        TouchAt,
        TouchEnd,
        PointerDown,
        PointerDrag,
        PointerUp,
        End
    };
    size_t index = 0; // position in the file, for messages
    double at = 0;    // unscaled seconds since start
    Kind kind = Kind::Call;
    // Type.Op, object path, input name, key, Type.Field, snapshot name or screenshot file
    std::string target;
    std::string to; // move: destination object path
    bool hasPosition = false;
    Vec3 position;   // move: world position; rotate: world Euler angles in degrees
    float value = 1; // hold; pad: 1 pressed, 0 let go, or the axis's position; wheel: steps
    // drag: from and to, touch: the point, as offsets from the widget's centre in its canvas's
    // reference pixels (y down); mouse: the motion in screen pixels; mouseTo: the position
    // (point) and the motion (from); touchAt, pointer*: the screen position (point).
    Vec3 from, point;
    float seconds = 0;  // drag: from from to to; touch: held; mouse: spread over
    float stay = 0;     // drag: held at the end before the finger lifts
    int finger = 0;     // drag, touch, touchAt, touchEnd, pointer*: the pointer (and touch) id
    nlohmann::json arg; // call argument or set value
    const TypeInfo* type = nullptr;
    const OpInfo* op = nullptr;
    const FieldInfo* field = nullptr;

    std::string label() const; // "action 3 (click)"
};

// Reads a script file: a JSON array of actions, sorted by time (stable). Throws ScriptError.
std::vector<Action> readScript(const std::string& path);
std::vector<Action> parseScript(const std::string& text, const std::string& file);
std::vector<Action> parseScript(const nlohmann::json& j, const std::string& file);

// Snapshots by name, each kept as compact JSON text: a parsed tree takes several times the memory.
using Snapshots = std::map<std::string, std::string>;

// A gamepad's buttons and axes by SDL's controller names ("a", "dpup", "leftx", "righttrigger").
bool isPadButtonName(std::string_view name);
bool isPadAxisName(std::string_view name);

// Where a script's gamepad actions go: the window plays them on a virtual controller, so they
// come back through its device backend; without a player they go to Input's pad writers.
using PadPlayer = std::function<void(const std::string& control, float value)>;
void setPadPlayer(PadPlayer player);

class ScriptGestures;

// Carries out one action. Snapshots go to `snapshots`; drags, touches and mouse motion start in
// `gestures`, which the caller steps before each frame. Throws ScriptError when the action cannot
// be carried out in the current scene.
void runAction(Engine& e, const Action& a, Snapshots& snapshots, std::string (*snapshot)(Engine&),
               ScriptGestures& gestures);

} // namespace lh
