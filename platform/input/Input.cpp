/*
 * Turns the states of keys, mouse, game controller and touches into named buttons and axes.
 * Bindings come from JSON or from code and pass through bind, which resolves each source name to a
 * device and a place in a state list, so a read parses no source text. Writers change the states
 * and tell the tap; beforeUpdate then moves the keys' ramps, readers combine states and ramps, and
 * endOfFrame clears edges and motion, so it has to run after the frame's readers. Two rules hold
 * it together: bindings_ and resolved_ share one order, and the key, pad and by-name lists never
 * shrink, so stored places stay good.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneLibrary.h"

namespace lh {

namespace {

// Game-controller buttons, then axes, by their game-controller names.
constexpr std::array<std::string_view, 15> kPadButtons{"a",
                                                       "b",
                                                       "x",
                                                       "y",
                                                       "back",
                                                       "guide",
                                                       "start",
                                                       "leftstick",
                                                       "rightstick",
                                                       "leftshoulder",
                                                       "rightshoulder",
                                                       "dpup",
                                                       "dpdown",
                                                       "dpleft",
                                                       "dpright"};
constexpr std::array<std::string_view, 6> kPadAxes{"leftx",  "lefty",       "rightx",
                                                   "righty", "lefttrigger", "righttrigger"};
// One numbering covers both lists: buttons take 0 to 14 and axes 15 to 20, so "leftx" is 15. The
// total, 21, doubles as the "not found" result of padIndex.
constexpr size_t kPadNames = kPadButtons.size() + kPadAxes.size();
constexpr float kStickDeadZone = 0.15f; // a resting stick never reads exactly 0
constexpr float kAxisHeld = 0.5f;       // an axis read as a button

bool isPadAxis(size_t i) {
    return i >= kPadButtons.size();
}
std::string_view padName(size_t i) {
    return isPadAxis(i) ? kPadAxes[i - kPadButtons.size()] : kPadButtons[i];
}
// Callers must compare the result with kPadNames before using it as an index.
size_t padIndex(std::string_view n) {
    for (size_t i = 0; i < kPadNames; ++i)
        if (padName(i) == n) return i;
    return kPadNames;
}

// Only the sign of the scale matters here: it picks the half of the axis that counts. At -0.7 an
// axis is held with scale -1 but not with scale 1. A button ignores the scale.
bool heldAt(float v, float scale, bool axis) {
    if (!axis) return v != 0;
    return scale < 0 ? v < -kAxisHeld : v > kAxisHeld;
}

constexpr std::string_view kPad = "pad:", kMouse = "mouse:";

} // namespace

bool Input::isPadButtonName(std::string_view name) {
    size_t i = padIndex(name);
    return i < kPadNames && !isPadAxis(i);
}

bool Input::isPadAxisName(std::string_view name) {
    size_t i = padIndex(name);
    return i < kPadNames && isPadAxis(i);
}

Input::Input() {
    // Counting starts at 1 because an InputName holds 0 until its first search. A counter, unlike
    // an address, is not reused when one input is destroyed and another is made.
    static uint64_t made = 0;
    serial_ = ++made;
    // Filled in padName's order, so an index from padIndex fits both pad_ and padLast_ for the
    // life of the input.
    for (size_t i = 0; i < kPadNames; ++i)
        pad_.push_back({std::string(padName(i))});
    padLast_.assign(kPadNames, 0.0f);
    // The assets folder is found through the engine; without one the input starts with no
    // bindings.
    if (!Engine::exists()) return;
    std::string path = Engine::current().library().assetsDir() + "/input.json";
    if (std::filesystem::exists(path)) loadBindings(path);
}

Input& Input::current() {
    Input* i = Engine::current().servers().input;
    if (!i) throw std::logic_error("the engine has no input server (not built by the bootstrap)");
    return *i;
}

// ---------------------------------------------------------------------------------------------
// Bindings

size_t Input::stateIndex(std::vector<State>& v, std::string_view n) {
    // Gives the place of a state and adds it at value 0 when missing, so a binding can point at a
    // key that has not been pressed yet. An added key stays listed even if the rest of its binding
    // is refused.
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].name == n) return i;
    v.push_back({std::string(n)});
    return v.size() - 1;
}

// Returns the fault as text, or an empty string once `out` is filled. The index is set for keys
// and pad sources only; the mouse devices have no state list.
std::string Input::resolve(std::string_view text, float scale, bool analog, Source& out) {
    std::string_view n = text;
    // Only one minus is taken off, and it multiplies with the given scale: "-pad:lefty" with scale
    // 0.5 ends up at -0.5.
    if (n.starts_with('-')) {
        n.remove_prefix(1);
        scale = -scale;
    }
    out.scale = scale;
    if (n.empty()) return "an empty source name";
    if (n.starts_with(kPad)) {
        size_t i = padIndex(n.substr(kPad.size()));
        if (i == kPadNames) return inQuotes(text) + ": no such game-controller button or axis";
        out.device = Device::Pad;
        out.index = i;
        return {};
    }
    if (n.starts_with(kMouse)) {
        std::string_view m = n.substr(kMouse.size());
        if (m == "x")
            out.device = Device::MouseX;
        else if (m == "y")
            out.device = Device::MouseY;
        else if (m == "wheel")
            out.device = Device::MouseWheel;
        else
            return inQuotes(text) + ": the mouse has the axes x, y and wheel";
        // The button tests answer false for every mouse device, so a mouse axis in a button list
        // would never react.
        if (!analog) return inQuotes(text) + ": mouse motion is never held; list it under axes";
        return {};
    }
    if (n.find(':') != std::string_view::npos)
        return inQuotes(text) + ": no such device (keys have no prefix; pad: and mouse: do)";
    out.device = Device::Key;
    out.index = stateIndex(keys_, n);
    return {};
}

// Everything is resolved and checked in locals before the lists change, so a refused binding
// leaves the earlier one of that name working.
std::string Input::bind(InputBinding b) {
    Resolved r;
    // Button sources start from scale 1, so a leading minus is the one way to select the negative
    // half of an axis.
    auto list = [&](const std::vector<std::string>& names, std::vector<Source>& out) {
        for (const std::string& n : names) {
            Source s;
            if (std::string e = resolve(n, 1, false, s); !e.empty()) return e;
            out.push_back(s);
        }
        return std::string();
    };
    if (std::string e = list(b.positive, r.positive); !e.empty()) return e;
    if (std::string e = list(b.negative, r.negative); !e.empty()) return e;
    if (std::string e = list(b.buttons, r.buttons); !e.empty()) return e;
    for (const AxisSource& a : b.axes) {
        // An infinite scale would turn a resting source into NaN, since infinity times 0 is NaN.
        if (!std::isfinite(a.scale)) return inQuotes(a.source) + ": the scale is not a number";
        Source s;
        if (std::string e = resolve(a.source, a.scale, true, s); !e.empty()) return e;
        r.axes.push_back(s);
    }
    // A plain comparison would let infinity through, hence the finite test. With `dead` above 1
    // even a fully held key, worth 1, would read 0.
    auto rate = [](float v) { return std::isfinite(v) && v >= 0; };
    if (!rate(b.sensitivity)) return "sensitivity: expected a number of at least 0";
    if (!rate(b.gravity)) return "gravity: expected a number of at least 0";
    if (!rate(b.dead) || b.dead >= 1) return "dead: expected a number from 0 to below 1";
    // A known name is replaced in its old place, because an InputName may have remembered that
    // index. The keys' part of the new binding starts again from 0.
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].name == b.name) {
            bindings_[i] = std::move(b);
            resolved_[i] = std::move(r);
            return {};
        }
    bindings_.push_back(std::move(b));
    resolved_.push_back(std::move(r));
    return {};
}

void Input::bindKeys(std::string_view name, std::vector<std::string> positive,
                     std::vector<std::string> negative) {
    InputBinding b;
    b.name = std::string(name);
    b.positive = std::move(positive);
    b.negative = std::move(negative);
    // The fault is logged here instead of returned. The message uses `name` because `b` has been
    // moved from.
    if (std::string e = bind(std::move(b)); !e.empty())
        Log::error("input " + inQuotes(name) + ": " + printable(e));
}

namespace {

using nlohmann::json;

constexpr const char* kShape = "expected {\"positive\": [sources], \"negative\": [sources], "
                               "\"buttons\": [sources], \"axes\": [sources]} and optionally "
                               "\"sensitivity\", \"gravity\", \"dead\" and \"snap\"";

// One entry of the file, or what is wrong with it.
std::string readEntry(const std::string& name, const json& j, InputBinding& out) {
    // On a fault `out` may be half filled, so the caller must drop it. Keys absent from the entry
    // leave the defaults of InputBinding in place.
    if (!j.is_object()) return std::string(kShape) + ", got " + jsonKindName(j);
    out.name = name;
    for (auto& [key, v] : j.items()) {
        float* rate = key == "sensitivity" ? &out.sensitivity
                      : key == "gravity"   ? &out.gravity
                      : key == "dead"      ? &out.dead
                                           : nullptr;
        if (rate) {
            if (!v.is_number()) return key + ": expected a number, got " + jsonKindName(v);
            *rate = v.get<float>();
            continue;
        }
        if (key == "snap") {
            if (!v.is_boolean()) return key + ": expected true or false, got " + jsonKindName(v);
            out.snap = v.get<bool>();
            continue;
        }
        std::vector<std::string>* names = key == "positive"   ? &out.positive
                                          : key == "negative" ? &out.negative
                                          : key == "buttons"  ? &out.buttons
                                                              : nullptr;
        // A null `names` beyond this point means the key is "axes", which the loop below relies
        // on.
        if (!names && key != "axes") return "unknown key " + inQuotes(key) + " (" + kShape + ")";
        if (!v.is_array()) return key + ": expected an array, got " + jsonKindName(v);
        for (auto& s : v) {
            if (names) {
                if (!s.is_string()) return key + ": expected a source name, got " + jsonKindName(s);
                names->push_back(s.get<std::string>());
                continue;
            }
            if (s.is_string()) {
                out.axes.push_back({s.get<std::string>(), 1});
                continue;
            }
            // The tests run left to right: "source" must be known to exist before it is read from
            // a const object. The size tests refuse extra members, so {"source": "pad:leftx",
            // "dead": 1} is a fault.
            if (!s.is_object() || !s.contains("source") || !s["source"].is_string() ||
                (s.contains("scale") && !s["scale"].is_number()) || s.size() > 2 ||
                (s.size() == 2 && !s.contains("scale")))
                return "axes: expected a source name or {\"source\": name, \"scale\": number}";
            out.axes.push_back({s["source"].get<std::string>(), s.value("scale", 1.0f)});
        }
    }
    return {};
}

// Takes every good entry of a parsed file; one log line names the first fault.
bool applyBindings(Input& in, const json& j, const std::string& origin) {
    // Logs and returns false, so that callers can report and leave in one statement.
    auto bad = [&](const std::string& what) {
        Log::error(printable(origin) + ": " + printable(what));
        return false;
    };
    if (!j.is_object())
        return bad("expected an object of input names, got " + std::string(jsonKindName(j)));
    std::string first;
    size_t refused = 0;
    // Each entry gets its own binding, and bind runs only if the entry was read without a fault,
    // so one bad entry does not stop the others.
    for (auto& [name, entry] : j.items()) {
        InputBinding b;
        std::string e = readEntry(name, entry, b);
        if (e.empty()) e = in.bind(std::move(b));
        if (e.empty()) continue;
        // Only the first fault keeps its text. With three entries refused, the line ends in "(and
        // 2 more entries refused)".
        if (refused++ == 0) first = name + ": " + e;
    }
    if (refused == 0) return true;
    if (refused > 1) first += " (and " + std::to_string(refused - 1) + " more entries refused)";
    return bad(first);
}

} // namespace

// False does not mean that nothing changed: the good entries have been taken even when others were
// refused. Text that fails to parse changes nothing.
bool Input::parseBindings(std::string_view text, const std::string& origin) {
    json j;
    std::string error;
    if (!parseJsonText(text, j, error)) {
        Log::error(printable(origin) + ": " + printable(error));
        return false;
    }
    return applyBindings(*this, j, origin);
}

// The result of applyBindings can be ignored, since it has already logged any fault.
void Input::loadBindings(const std::string& path) {
    json j;
    std::string error;
    if (!readJsonFile(path, j, error)) {
        Log::error(printable(path) + ": " + printable(error));
        return;
    }
    applyBindings(*this, j, path);
}

// The outer object is put together by hand to keep the order of the bindings, one to a line; a
// json object would sort the names. Values equal to their defaults are left out, and readEntry
// restores them by leaving them untouched.
std::string Input::bindingsText() const {
    std::string out = "{";
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const InputBinding& b = bindings_[i];
        json e = json::object();
        if (!b.positive.empty()) e["positive"] = b.positive;
        if (!b.negative.empty()) e["negative"] = b.negative;
        if (!b.buttons.empty()) e["buttons"] = b.buttons;
        if (!b.axes.empty()) {
            json axes = json::array();
            // A bare name reads back with scale 1, so only other scales need the object form.
            for (const AxisSource& a : b.axes)
                axes.push_back(a.scale == 1 ? json(a.source)
                                            : json{{"source", a.source}, {"scale", a.scale}});
            e["axes"] = axes;
        }
        if (b.sensitivity != 0) e["sensitivity"] = b.sensitivity;
        if (b.gravity != 0) e["gravity"] = b.gravity;
        if (b.dead != 0) e["dead"] = b.dead;
        if (b.snap) e["snap"] = true;
        out += (i ? ",\n  " : "\n  ") + json(b.name).dump() + ": " + e.dump();
    }
    return out + "\n}\n";
}

// The pointer goes stale when a later bind adds an entry and resolved_ has to grow.
const Input::Resolved* Input::resolved(std::string_view name) const {
    size_t i = bindingIndex(name);
    return i == InputName::kNone ? nullptr : &resolved_[i];
}

size_t Input::bindingIndex(std::string_view name) const {
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i].name == name) return i;
    return InputName::kNone;
}

// Bindings and inputs set by name are only ever added, in place: a place once found stays, and
// only the entries added since the last search need a look.
void Input::locate(InputName& n) const {
    // A name last searched in another input starts over: the fresh InputName resets both places
    // and both counters and keeps only the text.
    if (n.input_ != serial_) n = InputName(std::move(n.name_));
    n.input_ = serial_;
    // If five bindings were searched in vain and two are added, only places 5 and 6 are compared.
    // Once a place is found the loop does not run again.
    for (; n.binding_ == InputName::kNone && n.bindingsSeen_ < bindings_.size(); ++n.bindingsSeen_)
        if (bindings_[n.bindingsSeen_].name == n.name_) n.binding_ = n.bindingsSeen_;
    for (; n.state_ == InputName::kNone && n.statesSeen_ < inputs_.size(); ++n.statesSeen_)
        if (inputs_[n.statesSeen_].name == n.name_) n.state_ = n.statesSeen_;
}

// ---------------------------------------------------------------------------------------------
// Device states

Input::State* Input::find(std::vector<State>& v, std::string_view n) {
    for (auto& s : v)
        if (s.name == n) return &s;
    return nullptr;
}
const Input::State* Input::find(const std::vector<State>& v, std::string_view n) {
    for (auto& s : v)
        if (s.name == n) return &s;
    return nullptr;
}

// Edges are marked only when the value leaves or reaches 0; going from 0.4 to 0.9 marks none. Both
// flags last until endOfFrame, so a key pressed and released within one frame shows a press and a
// release.
void Input::set(std::vector<State>& v, std::string_view n, float value) {
    State* s = find(v, n);
    if (!s) {
        v.push_back({std::string(n)});
        s = &v.back();
    }
    bool was = s->value != 0, now = value != 0;
    if (!was && now) s->down = true;
    if (was && !now) s->up = true;
    s->value = value;
}

void Input::setValue(std::string_view name, float value) {
    set(inputs_, name, value);
    if (tap_) tap_->value(name, value);
}
void Input::setKey(std::string_view key, bool down) {
    set(keys_, key, down ? 1.0f : 0.0f);
    if (tap_) tap_->key(key, down);
}

void Input::setMousePosition(Vec3 p) {
    mouse_ = {p.x, p.y, 0};
    if (tap_) tap_->mousePosition(mouse_);
}

// Steps add up until endOfFrame, so several wheel events in a frame all count. The tap gets the
// single step, not the sum.
void Input::addScroll(float s) {
    scroll_ += s;
    if (tap_) tap_->scroll(s);
}

// Mouse buttons are stored as keys, so the tap hears of them through setKey. Numbers outside 0 to
// 2 are ignored.
void Input::setMouseButton(int button, bool down) {
    static constexpr std::string_view kNames[] = {"Mouse0", "Mouse1", "Mouse2"};
    if (button >= 0 && button < 3) setKey(kNames[button], down);
}

void Input::addMouseDelta(float dx, float dy) {
    mouseDelta_.x += dx;
    mouseDelta_.y += dy;
    if (tap_) tap_->mouseDelta(dx, dy);
}

void Input::setPadButton(std::string_view button, bool down) {
    size_t i = padIndex(button);
    // This has to come before set, which would append an unknown name to pad_ and break its fixed
    // numbering.
    if (i == kPadNames || isPadAxis(i)) return;
    set(pad_, button, down ? 1.0f : 0.0f);
    if (tap_) tap_->padButton(button, down);
}

void Input::setPadAxis(std::string_view axis, float value) {
    size_t i = padIndex(axis);
    // NaN must be stopped here, because clamp would pass it on.
    if (i == kPadNames || !isPadAxis(i) || !std::isfinite(value)) return;
    value = std::clamp(value, -1.0f, 1.0f);
    bool trigger = axis.ends_with("trigger");
    // Triggers skip the dead zone. A stick at 0.1 becomes 0, while 0.2 stays 0.2 and is not
    // stretched to fill the range.
    if (!trigger && std::abs(value) < kStickDeadZone) value = 0;
    // Written directly, without the down and up flags: an axis gets its edges from the comparison
    // with padLast_.
    pad_[i].value = value;
    if (tap_) tap_->padAxis(axis, value);
}

void Input::setTouch(int fingerId, Vec3 position) {
    position.z = 0;
    if (tap_) tap_->touch(fingerId, position);
    // An ended touch is passed over, so a finger that lifts and lands again within a frame gets a
    // second entry beside the ended one.
    for (Touch& t : touches_)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended) {
            // A touch that began this frame reads as begun until the frame ends.
            if (t.phase != TouchPhase::Began && !(t.position == position))
                t.phase = TouchPhase::Moved;
            t.position = position;
            return;
        }
    touches_.push_back({fingerId, position, TouchPhase::Began});
}

void Input::endTouch(int fingerId) {
    if (tap_) tap_->touchEnd(fingerId);
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) t.phase = TouchPhase::Ended;
}

bool Input::isKnown(std::string_view name) const {
    return std::find(declared_.begin(), declared_.end(), name) != declared_.end();
}
// Bound names are not looked at: a name that has a binding still counts as unknown to isKnown
// until it is declared.
void Input::declare(std::string_view name) {
    if (!isKnown(name)) declared_.emplace_back(name);
}

// Gives -1, 0 or 1. Two positive keys held together still count once, and opposite directions
// cancel to 0.
float Input::keysTarget(const Resolved& r) const {
    return (anyHeld(r.positive) ? 1.0f : 0.0f) - (anyHeld(r.negative) ? 1.0f : 0.0f);
}

// Unscaled time keeps the ramps moving while timeScale is 0. Without an engine the step length is
// 0.
void Input::beforeUpdate() {
    rampKeys(Engine::exists() ? Engine::current().time.unscaledDeltaTime : 0.0f);
}

void Input::rampKeys(float dt) {
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const InputBinding& b = bindings_[i];
        Resolved& r = resolved_[i];
        float target = keysTarget(r);
        // Without a sensitivity the keys are followed at once, and gravity has no effect.
        if (b.sensitivity <= 0) {
            r.keys = target;
            continue;
        }
        // The product is negative only when the value and the held direction have opposite signs.
        // With sensitivity 3 and a dt of 0.1, turning from 0.6 to the other side gives -0.3 with
        // snap and 0.3 without.
        if (b.snap && target * r.keys < 0) r.keys = 0;
        if (target != 0) {
            float step = b.sensitivity * dt;
            // The bounds stop the step at the target: at 0.3 a step, 0.9 is followed by 1, not
            // 1.2.
            r.keys =
                target > r.keys ? std::min(target, r.keys + step) : std::max(target, r.keys - step);
        } else if (b.gravity <= 0) {
            // Without this case a gravity of 0 would give a step of 0 and the value would never
            // return.
            r.keys = 0;
        } else {
            float step = b.gravity * dt;
            // Each side stops at 0, so 0.2 with a step of 0.3 does not swing to -0.1.
            r.keys = r.keys > 0 ? std::max(0.0f, r.keys - step) : std::min(0.0f, r.keys + step);
        }
    }
}

void Input::endOfFrame() {
    // Ended touches must go first, or the loop below would turn them back into stationary ones.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches_)
        t.phase = TouchPhase::Stationary;
    for (auto* list : {&inputs_, &keys_, &pad_})
        for (State& s : *list)
            s.down = s.up = false;
    // Taken after the frame's reads, this is what the next frame's axis edges are measured
    // against.
    for (size_t i = 0; i < kPadNames; ++i)
        padLast_[i] = pad_[i].value;
    // Only motion is cleared; the mouse position and the held values carry over.
    scroll_ = 0;
    mouseDelta_ = {};
}

// ---------------------------------------------------------------------------------------------
// Reading

bool Input::held(const Source& s) const {
    switch (s.device) {
    case Device::Key:
        return keys_[s.index].value != 0;
    case Device::Pad:
        return heldAt(pad_[s.index].value, s.scale, isPadAxis(s.index));
    default:
        return false;
    }
}

// An axis has gone down when it crosses the threshold between the last end of frame and now: from
// 0.3 to 0.6 is a press, from 0.6 to 0.9 is not.
bool Input::wentDown(const Source& s) const {
    switch (s.device) {
    case Device::Key:
        return keys_[s.index].down;
    case Device::Pad:
        if (!isPadAxis(s.index)) return pad_[s.index].down;
        return !heldAt(padLast_[s.index], s.scale, true) && held(s);
    default:
        return false;
    }
}

bool Input::wentUp(const Source& s) const {
    switch (s.device) {
    case Device::Key:
        return keys_[s.index].up;
    case Device::Pad:
        if (!isPadAxis(s.index)) return pad_[s.index].up;
        // The reverse crossing: from 0.6 to 0.3 is a release for a source with a positive scale.
        return heldAt(padLast_[s.index], s.scale, true) && !held(s);
    default:
        return false;
    }
}

// A key listed under axes gives its scale at once, as the ramp covers only the positive and
// negative lists.
float Input::analog(const Source& s) const {
    switch (s.device) {
    case Device::Key:
        return keys_[s.index].value * s.scale;
    case Device::Pad:
        return pad_[s.index].value * s.scale;
    case Device::MouseX:
        return mouseDelta_.x * s.scale;
    case Device::MouseY:
        return mouseDelta_.y * s.scale;
    case Device::MouseWheel:
        return scroll_ * s.scale;
    }
    return 0;
}

bool Input::anyHeld(const std::vector<Source>& list) const {
    return std::any_of(list.begin(), list.end(), [&](const Source& s) { return held(s); });
}

// Opposite directions held together cancel, as they do for the value.
bool Input::sourcesHeld(const Resolved& r) const {
    return anyHeld(r.positive) != anyHeld(r.negative) || anyHeld(r.buttons);
}

float Input::value(std::string_view name, bool ramped) const {
    return valueAt(find(inputs_, name), bindingIndex(name), ramped);
}

float Input::valueAt(const State* set, size_t i, bool ramped) const {
    // A value set by name skips the clamp, the dead zone and the devices: set to 5, it reads 5. At
    // 0 it gives way to the binding.
    if (set && set->value != 0) return set->value;
    if (i == InputName::kNone) return 0;
    const Resolved& r = resolved_[i];
    // Without a ramp the keys count as they are now, not as the last frame's step saw them.
    float bounded = ramped && bindings_[i].sensitivity > 0 ? r.keys : keysTarget(r);
    float mouse = 0;
    for (const Source& s : r.axes) {
        // Mouse motion is summed apart because it may exceed 1: 40 pixels at scale 0.1 are worth
        // 4, which the clamp would cut to 1.
        bool isMouse = s.device != Device::Key && s.device != Device::Pad;
        (isMouse ? mouse : bounded) += analog(s);
    }
    // A held key and a stick at 0.6 add up to 1.6, which reads 1. The dead zone is applied to this
    // sum, not to each source.
    bounded = std::clamp(bounded, -1.0f, 1.0f);
    if (std::abs(bounded) < bindings_[i].dead) bounded = 0;
    return bounded + mouse;
}

bool Input::buttonAt(const State* set, size_t i) const {
    if (set && set->value != 0) return true;
    return i != InputName::kNone && sourcesHeld(resolved_[i]);
}

// A press (down) or a release this frame.
bool Input::edgeAt(const State* set, size_t i, bool down) const {
    // Each source reports its own edge, so pressing a second key of the same list is a new press
    // even while the first is held. The axes list is left out, in keeping with buttonAt.
    if (set && (down ? set->down : set->up)) return true;
    if (i == InputName::kNone) return false;
    const Resolved& r = resolved_[i];
    for (auto* list : {&r.positive, &r.negative, &r.buttons})
        for (const Source& s : *list)
            if (down ? wentDown(s) : wentUp(s)) return true;
    return false;
}

// The readers go through current(), so they throw when the engine has no input server.
float Input::getAxis(std::string_view n) {
    return current().value(n);
}

float Input::getAxisRaw(std::string_view n) {
    return current().value(n, false);
}

bool Input::getButton(std::string_view n) {
    // Reading by text searches both lists on every call; the InputName overloads remember the
    // places instead.
    const Input& in = current();
    return in.buttonAt(find(in.inputs_, n), in.bindingIndex(n));
}

bool Input::getButtonDown(std::string_view n) {
    const Input& in = current();
    return in.edgeAt(find(in.inputs_, n), in.bindingIndex(n), true);
}

bool Input::getButtonUp(std::string_view n) {
    const Input& in = current();
    return in.edgeAt(find(in.inputs_, n), in.bindingIndex(n), false);
}

float Input::getAxis(InputName& n) {
    const Input& in = current();
    // Must come before state_ and binding_ are read, since it fills them in or resets them for
    // this input.
    in.locate(n);
    return in.valueAt(in.stateOf(n.state_), n.binding_, true);
}

bool Input::getButton(InputName& n) {
    const Input& in = current();
    in.locate(n);
    return in.buttonAt(in.stateOf(n.state_), n.binding_);
}

bool Input::getButtonDown(InputName& n) {
    const Input& in = current();
    in.locate(n);
    return in.edgeAt(in.stateOf(n.state_), n.binding_, true);
}

bool Input::getButtonUp(InputName& n) {
    const Input& in = current();
    in.locate(n);
    return in.edgeAt(in.stateOf(n.state_), n.binding_, false);
}

// A key that was neither bound nor written has no state and reads as not held.
bool Input::getKey(std::string_view k) {
    const State* s = find(current().keys_, k);
    return s && s->value != 0;
}
bool Input::getKeyDown(std::string_view k) {
    const State* s = find(current().keys_, k);
    return s && s->down;
}
bool Input::getKeyUp(std::string_view k) {
    const State* s = find(current().keys_, k);
    return s && s->up;
}
Vec3 Input::mousePosition() {
    return current().mouse_;
}
Vec3 Input::mouseDelta() {
    return current().mouseDelta_;
}
float Input::mouseScroll() {
    return current().scroll_;
}
float Input::padAxis(std::string_view axis) {
    // An unknown name, or the name of a button, reads 0.
    size_t i = padIndex(axis);
    return i < kPadNames && isPadAxis(i) ? current().pad_[i].value : 0;
}
bool Input::padButton(std::string_view button) {
    size_t i = padIndex(button);
    return i < kPadNames && !isPadAxis(i) && current().pad_[i].value != 0;
}
int Input::touchCount() {
    return static_cast<int>(current().touches_.size());
}
const Touch& Input::touch(int i) {
    // The result is a reference, so an index out of range needs an object that outlives the call.
    // It reads as finger 0 with phase Began, so callers should compare the index with touchCount
    // first.
    static const Touch none;
    const auto& list = current().touches_;
    return i >= 0 && i < static_cast<int>(list.size()) ? list[size_t(i)] : none;
}

} // namespace lh
