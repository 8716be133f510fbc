/*
 * Reads a script of timed actions and carries the actions out on the engine. readScript loads the
 * file within a size limit, the text form of parseScript turns it into JSON within a depth limit,
 * and the JSON form checks each entry and returns Actions sorted by time. Component types,
 * operations and fields are resolved while parsing, but scene objects only in runAction, because
 * they depend on the scene active at that moment. Mistakes on either side surface as a ScriptError
 * naming the action. The gamepad player is shared state, set through setPadPlayer and used by
 * runAction.
 */
#include "app/Script.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/Options.h"
#include "app/ScriptGestures.h"
#include "platform/core/Engine.h"
#include "platform/core/Printable.h"
#include "platform/input/Input.h"
#include "platform/render/RenderServer.h"
#include "platform/scene/FieldCodec.h"

namespace lh {

using nlohmann::json;

namespace {

// Each word is both the kind's name and the key that holds its main value: {"click": "Menu/Play"}
// is a Click with that target. parseScript recognises an entry by these words and kindWord looks
// them up in reverse, so a kind without a row could be neither read nor named.
const std::pair<const char*, Action::Kind> kKinds[] = {
    {"call", Action::Kind::Call},
    {"click", Action::Kind::Click},
    {"press", Action::Kind::Press},
    {"hold", Action::Kind::Hold},
    {"release", Action::Kind::Release},
    {"key", Action::Kind::Key},
    {"move", Action::Kind::Move},
    {"rotate", Action::Kind::Rotate},
    {"activate", Action::Kind::Activate},
    {"deactivate", Action::Kind::Deactivate},
    {"set", Action::Kind::Set},
    {"dump", Action::Kind::Dump},
    {"drag", Action::Kind::Drag},
    {"touch", Action::Kind::Touch},
    {"mouse", Action::Kind::Mouse},
    {"pad", Action::Kind::Pad},
    {"screenshot", Action::Kind::Screenshot},
    {"keyDown", Action::Kind::KeyDown},
    {"keyUp", Action::Kind::KeyUp},
    {"mouseTo", Action::Kind::MouseTo},
    {"wheel", Action::Kind::Wheel},
    {"touchAt", Action::Kind::TouchAt},
    {"touchEnd", Action::Kind::TouchEnd},
    {"pointerDown", Action::Kind::PointerDown},
    {"pointerDrag", Action::Kind::PointerDrag},
    {"pointerUp", Action::Kind::PointerUp},
    {"end", Action::Kind::End},
};

// Lives in a function so that it is built on first use. It stays empty until setPadPlayer fills
// it, which runAction takes as the sign to write to the input directly.
PadPlayer& padPlayer() {
    static PadPlayer p;
    return p;
}

const char* kindWord(Action::Kind k) {
    for (auto& [word, kind] : kKinds)
        if (kind == k) return word;
    return "?";
}

// Keys each kind allows besides "at" and its own.
bool allowedKey(Action::Kind k, const std::string& key) {
    // This only says which extra keys may appear; whether one is required is checked per kind in
    // parseScript. Kinds that are not listed take no extra key.
    switch (k) {
    case Action::Kind::Call:
        return key == "arg";
    case Action::Kind::Hold:
    case Action::Kind::Pad:
        return key == "value";
    case Action::Kind::Move:
        return key == "to" || key == "position";
    case Action::Kind::Rotate:
        return key == "to";
    case Action::Kind::Set:
        return key == "value";
    case Action::Kind::Drag:
        return key == "from" || key == "to" || key == "seconds" || key == "stay" || key == "finger";
    case Action::Kind::Touch:
        return key == "offset" || key == "seconds" || key == "finger";
    case Action::Kind::Mouse:
        return key == "seconds";
    case Action::Kind::MouseTo:
        return key == "by";
    case Action::Kind::TouchAt:
    case Action::Kind::PointerDown:
    case Action::Kind::PointerDrag:
    case Action::Kind::PointerUp:
        return key == "finger";
    default:
        return false;
    }
}

// Splits at the first dot: "A.b.c" gives "A" and "b.c". Without a dot the second part is empty,
// and the caller's lookup of the member decides what happens.
std::pair<std::string, std::string> splitDotted(const std::string& s) {
    auto dot = s.find('.');
    if (dot == std::string::npos) return {s, ""};
    return {s.substr(0, dot), s.substr(dot + 1)};
}

// Every number a script holds ends up in an int or a float field: anything outside their range
// is refused here rather than converted with undefined behaviour.
void checkNumbers(const json& v, const std::string& where) {
    // The unsigned test must come first, because is_number_integer is true for unsigned values as
    // well and reading a huge one as int64_t would change it. 2147483648 is refused here, while
    // -2147483648 passes the next branch.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > uint64_t(INT_MAX))
            throw ScriptError(where + ": integer " + v.dump() + " is out of range");
    } else if (v.is_number_integer()) {
        int64_t n = v.get<int64_t>();
        if (n < INT_MIN || n > INT_MAX)
            throw ScriptError(where + ": integer " + v.dump() + " is out of range");
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
            throw ScriptError(where + ": number " + v.dump() + " is out of range");
    } else if (v.is_structured()) {
        // Arrays and objects are searched to the bottom, so numbers nested inside an "arg" or
        // "value" are covered too. The recursion is as deep as the data, which the depth limit of
        // the text parser bounds.
        for (const json& e : v)
            checkNumbers(e, where);
    }
}

// [x, y, z], each within `limit`.
Vec3 triple(const json& p, float limit, const std::string& where, const char* what) {
    if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
        !p[2].is_number())
        throw ScriptError(where + ": " + what + " must be [x, y, z]");
    float c[3];
    for (int k = 0; k < 3; ++k) {
        // Compared as a double, before narrowing to float, so rounding cannot bring a value back
        // inside the limit.
        double d = p[k].get<double>();
        if (std::fabs(d) > limit)
            throw ScriptError(where + ": " + what + " must be within " +
                              std::to_string(int64_t(limit)) + " of 0");
        c[k] = static_cast<float>(d);
    }
    return {c[0], c[1], c[2]};
}

// [x, y] in pixels, each within kMaxCoordinate.
Vec3 pair(const json& p, const std::string& where, const char* what) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        throw ScriptError(where + ": " + what + " must be [x, y] pixels");
    for (int k = 0; k < 2; ++k)
        if (std::fabs(p[k].get<double>()) > kMaxCoordinate)
            throw ScriptError(where + ": " + what + " must be within " +
                              std::to_string(int64_t(kMaxCoordinate)) + " pixels of 0");
    return {p[0].get<float>(), p[1].get<float>(), 0};
}

// An optional number of seconds, at most the longest run.
float seconds(const json& a, const char* key, const std::string& where) {
    // A missing key gives 0, the same as writing 0.
    if (!a.contains(key)) return 0;
    const json& v = a[key];
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > kMaxGameSeconds)
        throw ScriptError(where + ": \"" + key + "\" must be a number of seconds from 0 to " +
                          std::to_string(int(kMaxGameSeconds)));
    return v.get<float>();
}

// Fingers of scripted gestures run from 0 to 9; ids recorded from a device are read by deviceId
// and have no such bound.
constexpr int kMaxFingers = 10;

int finger(const json& a, const std::string& where) {
    if (!a.contains("finger")) return 0;
    const json& v = a["finger"];
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() >= kMaxFingers)
        throw ScriptError(where + ": \"finger\" must be an integer from 0 to " +
                          std::to_string(kMaxFingers - 1));
    return v.get<int>();
}

// A device's own pointer or finger id: any integer (the range is checked with the numbers).
int deviceId(const json& v, const std::string& where, const char* what) {
    // The conversion to int below relies on checkNumbers having seen the whole action first.
    if (!v.is_number_integer()) throw ScriptError(where + ": " + what + " must be an integer id");
    return v.get<int>();
}

// Kinds whose own key holds an [x, y] pair instead of a name. For Mouse the pair is a motion, for
// the others a position; both end up in Action::point.
bool isScreenPoint(Action::Kind k) {
    return k == Action::Kind::Mouse || k == Action::Kind::MouseTo || k == Action::Kind::TouchAt ||
           k == Action::Kind::PointerDown || k == Action::Kind::PointerDrag ||
           k == Action::Kind::PointerUp;
}

} // namespace

bool isPadButtonName(std::string_view name) {
    return Input::isPadButtonName(name);
}

bool isPadAxisName(std::string_view name) {
    return Input::isPadAxisName(name);
}

// Replaces the player for all later pad actions; an empty function goes back to writing to the
// input directly.
void setPadPlayer(PadPlayer player) {
    padPlayer() = std::move(player);
}

// The index is the entry's place in the script as written, not its place after sorting by time, so
// a message leads to the right entry.
std::string Action::label() const {
    return "action " + std::to_string(index) + " (" + kindWord(kind) + ")";
}

// Each entry passes the checks common to all kinds, then the reading of its main value, then a
// switch for the rest of its keys. The first mistake throws, so a caller gets either the whole
// script or none of it.
std::vector<Action> parseScript(const json& j, const std::string& file) {
    if (!j.is_array()) throw ScriptError(file + ": expected a JSON array of actions");
    if (j.size() > kMaxScriptActions)
        throw ScriptError(file + ": " + std::to_string(j.size()) + " actions, more than the " +
                          std::to_string(kMaxScriptActions) + " a script may hold");
    std::vector<Action> out;
    size_t dumps = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        const json& a = j[i];
        std::string where = file + ": action " + std::to_string(i);
        if (!a.is_object()) throw ScriptError(where + ": expected an object");
        Action act;
        act.index = i;
        int kinds = 0;
        // The loop does not stop at the first match: it counts them, so that an entry with both
        // "click" and "key" is refused instead of one of them being picked by table order.
        for (auto& [word, kind] : kKinds)
            if (a.contains(word)) {
                act.kind = kind;
                ++kinds;
            }
        // For {"at": 1, "clik": "A"} the count is 0 and the message lists clik, which shows the
        // misspelling.
        if (kinds != 1) {
            std::string keys;
            for (auto& [k, _] : a.items())
                if (k != "at") keys += (keys.empty() ? "" : ", ") + printable(k);
            throw ScriptError(where + ": " +
                              (kinds == 0 ? "unknown action (keys: " + keys + ")"
                                          : std::string("more than one action in one entry")));
        }
        where += " (" + std::string(kindWord(act.kind)) + ")";
        if (!a.contains("at") || !a["at"].is_number() || a["at"].get<double>() < 0)
            throw ScriptError(where + ": \"at\" must be a number of seconds >= 0");
        act.at = a["at"].get<double>();
        if (act.at > kMaxGameSeconds)
            throw ScriptError(where + ": \"at\" " + a["at"].dump() +
                              " is after the end of the longest run (" +
                              std::to_string(int(kMaxGameSeconds)) + " s)");
        // Has to run before the conversions to float and int below, which count on the range being
        // checked. It covers the whole entry, whatever its keys.
        checkNumbers(a, where);
        const json& t = a[kindWord(act.kind)];
        if (isScreenPoint(act.kind)) {
            act.point = pair(t, where,
                             act.kind == Action::Kind::Mouse ? "\"mouse\" (the motion)"
                                                             : "the screen position");
        } else if (act.kind == Action::Kind::Wheel) {
            if (!t.is_number() || std::fabs(t.get<double>()) > kMaxCoordinate)
                throw ScriptError(where + ": \"wheel\" must be a number of steps within " +
                                  std::to_string(int64_t(kMaxCoordinate)) + " of 0");
            act.value = t.get<float>();
        } else if (act.kind == Action::Kind::TouchEnd) {
            act.finger = deviceId(t, where, "\"touchEnd\" (the finger)");
        } else if (act.kind == Action::Kind::End) {
            // Only the literal true is accepted, so "end": false is an error and not an action
            // without effect.
            if (t != true) throw ScriptError(where + ": expected \"end\": true");
        } else {
            if (!t.is_string() || t.get<std::string>().empty())
                throw ScriptError(where + ": expected a name after \"" + kindWord(act.kind) + "\"");
            act.target = t.get<std::string>();
        }
        // Unknown keys are refused because an ignored one would change the meaning in silence: a
        // "hold" with "valeu": 0.5 would otherwise run with the default value.
        for (auto& [k, _] : a.items())
            if (k != "at" && k != kindWord(act.kind) && !allowedKey(act.kind, k))
                throw ScriptError(where + ": unknown key " + inQuotes(k));

        switch (act.kind) {
        // The type and operation are resolved once here, so an unknown name fails before the game
        // plays and runAction can use the pointers without testing them.
        case Action::Kind::Call: {
            auto [type, op] = splitDotted(act.target);
            act.type = TypeRegistry::get().find(type);
            if (!act.type) throw ScriptError(where + ": unknown component type " + inQuotes(type));
            act.op = act.type->op(op);
            if (!act.op)
                throw ScriptError(where + ": " + type + " has no operation " + inQuotes(op));
            if (a.contains("arg")) {
                // An argument must be present exactly when the operation takes one; both
                // mismatches are errors.
                if (act.op->arg == ArgKind::None)
                    throw ScriptError(where + ": " + act.target + " takes no argument");
                act.arg = a["arg"];
                try {
                    // The result is thrown away: this conversion only finds a malformed argument
                    // early. runAction converts it again when the call is made.
                    jsonToArg(act.arg);
                } catch (const FieldError& e) {
                    throw ScriptError(where + ": arg: " + e.what());
                }
            } else if (act.op->arg != ArgKind::None) {
                throw ScriptError(where + ": " + act.target + " needs an \"arg\"");
            }
            break;
        }
        // The field must exist, but whether the value suits it is found out only in runAction,
        // since a value may name an object that has to be looked up in the scene.
        case Action::Kind::Set: {
            auto [type, field] = splitDotted(act.target);
            act.type = TypeRegistry::get().find(type);
            if (!act.type) throw ScriptError(where + ": unknown component type " + inQuotes(type));
            act.field = act.type->field(field);
            if (!act.field)
                throw ScriptError(where + ": " + type + " has no field " + inQuotes(field));
            if (!a.contains("value")) throw ScriptError(where + ": needs a \"value\"");
            act.arg = a["value"];
            break;
        }
        case Action::Kind::Hold:
            if (a.contains("value")) {
                if (!a["value"].is_number()) throw ScriptError(where + ": value must be a number");
                act.value = a["value"].get<float>(); // in float range: checked above
            }
            break;
        case Action::Kind::Pad:
            // Buttons and axes share this action and the range of -1 to 1; which of the two the
            // name means is decided again when the action runs.
            if (!isPadButtonName(act.target) && !isPadAxisName(act.target))
                throw ScriptError(where + ": " + inQuotes(act.target) +
                                  " is no gamepad button or axis (\"a\", \"dpup\", \"leftx\", "
                                  "\"righttrigger\", ...)");
            if (a.contains("value")) {
                if (!a["value"].is_number() || a["value"].get<double>() < -1 ||
                    a["value"].get<double>() > 1)
                    throw ScriptError(where + ": value must be a number from -1 to 1");
                act.value = a["value"].get<float>();
            }
            break;
        case Action::Kind::Move:
            // The two tests are equal when both keys are given or neither is, so one comparison
            // refuses both cases.
            if (a.contains("to") == a.contains("position"))
                throw ScriptError(where + ": needs either \"to\" or \"position\"");
            if (a.contains("to")) {
                if (!a["to"].is_string())
                    throw ScriptError(where + ": \"to\" must be an object path");
                act.to = a["to"].get<std::string>();
            } else {
                act.hasPosition = true;
                act.position = triple(a["position"], kMaxCoordinate, where, "\"position\"");
            }
            break;
        case Action::Kind::Rotate:
            if (!a.contains("to")) throw ScriptError(where + ": needs \"to\": [x, y, z] degrees");
            // Angles are not coordinates, so kMaxCoordinate does not apply; they only have to fit
            // in a float.
            act.position = triple(a["to"], FLT_MAX, where, "\"to\" (Euler degrees)");
            break;
        case Action::Kind::Drag:
            if (!a.contains("from") || !a.contains("to"))
                throw ScriptError(where + ": needs \"from\" and \"to\": [x, y] pixels from "
                                          "the widget's centre");
            // Both ends are offsets from the widget's centre, not screen positions. The end goes
            // into `point`, and "seconds" and "stay" become 0 when left out.
            act.from = pair(a["from"], where, "\"from\"");
            act.point = pair(a["to"], where, "\"to\"");
            act.seconds = seconds(a, "seconds", where);
            act.stay = seconds(a, "stay", where);
            act.finger = finger(a, where);
            break;
        case Action::Kind::Touch:
            // Without an offset, `point` keeps the Action's initial value.
            if (a.contains("offset")) act.point = pair(a["offset"], where, "\"offset\"");
            act.seconds = seconds(a, "seconds", where);
            act.finger = finger(a, where);
            break;
        case Action::Kind::Mouse:
            act.seconds = seconds(a, "seconds", where);
            break;
        case Action::Kind::MouseTo:
            // For this kind `from` carries the mouse motion that goes with the new position;
            // runAction reads it as such.
            if (a.contains("by")) act.from = pair(a["by"], where, "\"by\" (the motion)");
            break;
        case Action::Kind::TouchAt:
        case Action::Kind::PointerDown:
        case Action::Kind::PointerDrag:
        case Action::Kind::PointerUp:
            // Uses deviceId and not finger(), because recorded ids come from a device and may be
            // negative or above 9.
            if (a.contains("finger")) act.finger = deviceId(a["finger"], where, "\"finger\"");
            break;
        case Action::Kind::Screenshot: {
            // The comparison is case-sensitive, so "shot.PNG" is refused.
            auto ext = std::filesystem::path(act.target).extension().string();
            if (ext != ".png" && ext != ".ppm")
                throw ScriptError(where + ": " + inQuotes(act.target) +
                                  " must name a .png or .ppm file");
            break;
        }
        case Action::Kind::Dump:
            // Counts dump actions, not different names, so two dumps to one name use up two.
            // Exactly kMaxSnapshots of them are accepted.
            if (++dumps > kMaxSnapshots)
                throw ScriptError(where + ": more than " + std::to_string(kMaxSnapshots) +
                                  " dump actions (the limit of snapshots in one run)");
            break;
        default:
            break;
        }
        out.push_back(std::move(act));
    }
    // Entries may be written in any order of time. The sort must be stable: a keyDown and a keyUp
    // both at 0.5 have to stay in the order they were written, or the key could end up held.
    std::stable_sort(out.begin(), out.end(), [](auto& x, auto& y) { return x.at < y.at; });
    return out;
}

// Turns text into JSON for the form above, reporting syntax errors as a ScriptError with the
// file's name.
std::vector<Action> parseScript(const std::string& text, const std::string& file) {
    json j;
    try {
        // The parser itself keeps its own stack, but what walks the tree afterwards recurses.
        j = json::parse(text, [&](int depth, json::parse_event_t event, json&) {
            // The depth is tested as each object or array opens, so parsing stops there instead of
            // building the whole tree first. The outermost array has depth 0, so kMaxScriptDepth
            // levels are accepted and one more is refused.
            if ((event == json::parse_event_t::object_start ||
                 event == json::parse_event_t::array_start) &&
                depth >= kMaxScriptDepth)
                throw ScriptError(file + ": nested deeper than " + std::to_string(kMaxScriptDepth) +
                                  " levels (the limit of a script)");
            return true;
        });
    } catch (const json::exception& e) {
        // The library's message starts with its own tag; keep the part that says where.
        std::string what = e.what();
        auto p = what.find("] ");
        what = p == std::string::npos ? what : what.substr(p + 2);
        throw ScriptError(file + ": syntax error: " + printable(what));
    }
    return parseScript(j, file);
}

std::vector<Action> readScript(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string file = printable(path);
    // The kind of file is settled before opening, since opening a pipe could block and a folder
    // has no text to read.
    auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) throw ScriptError(file + ": no such file");
    if (!fs::is_regular_file(status)) throw ScriptError(file + ": not a regular file");
    auto size = fs::file_size(path, ec);
    if (ec) throw ScriptError(file + ": cannot read the file");
    if (size > kMaxScriptBytes)
        throw ScriptError(file + ": " + std::to_string(size) + " bytes, more than the " +
                          std::to_string(kMaxScriptBytes) + " a script may hold");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError(file + ": cannot read the file");
    std::string text;
    // The file may grow after the size check: read no more than the limit and one byte.
    text.resize(kMaxScriptBytes + 1);
    in.read(text.data(), std::streamsize(text.size()));
    // The read normally hits the end of the file first; gcount gives the bytes really read, and
    // the buffer shrinks to them.
    text.resize(size_t(in.gcount()));
    if (text.size() > kMaxScriptBytes)
        throw ScriptError(file + ": more than the " + std::to_string(kMaxScriptBytes) +
                          " bytes a script may hold");
    return parseScript(text, file);
}

// Applies one action at the moment it is due. It expects an Action made by parseScript, whose
// type, op and field pointers it follows without a test, and throws a ScriptError when the current
// scene cannot satisfy the action.
void runAction(Engine& e, const Action& a, Snapshots& snapshots, std::string (*snapshot)(Engine&),
               ScriptGestures& gestures) {
    auto fail = [&](const std::string& msg) { throw ScriptError(a.label() + ": " + msg); };
    auto object = [&](const std::string& path) {
        // Looked up anew for each action, since an object may have come or gone since the last
        // one.
        SceneObject* o = e.find(path);
        if (!o) fail("no object " + inQuotes(path) + " in scene " + inQuotes(e.activeSceneName()));
        return o;
    };
    auto scene = [&] { return inQuotes(e.activeSceneName()); };
    switch (a.kind) {
    case Action::Kind::Call: {
        Component* c = e.findComponent(*a.type, true);
        if (!c) fail("no active " + a.type->name + " in scene " + scene());
        Arg arg = a.arg.is_null() ? Arg{} : jsonToArg(a.arg);
        e.guarded(*c, a.op->name.c_str(), [&] { a.op->invoke(*c, arg); });
        break;
    }
    case Action::Kind::Set: {
        Component* c = nullptr;
        // A static field belongs to no component, so none is searched for and its address is asked
        // for with a null pointer.
        if (!a.field->isStatic) {
            c = e.findComponent(*a.type, true);
            if (!c) fail("no active " + a.type->name + " in scene " + scene());
        }
        try {
            readField(*a.field, a.field->address(c), a.arg,
                      [&](const std::string& p) { return e.find(p); });
        } catch (const FieldError& err) {
            // The error is rethrown through fail() so that it names the action and the field; its
            // text may quote script data and is made printable first.
            fail(a.target + ": " + printable(err.what()));
        }
        break;
    }
    case Action::Kind::Click: {
        SceneObject* o = object(a.target);
        bool widget = false;
        // A click needs at least one component that listens to the pointer. Without this test, a
        // click on a plain object would go by without any sign that nothing could react.
        for (auto& c : o->components())
            widget = widget || (c->type().hooks & HookPointer);
        if (!widget) fail("object " + inQuotes(a.target) + " has no widget to click");
        e.queueClick(*o);
        break;
    }
    // Press, hold and release are one and the same write, with 1, the action's value and 0.
    case Action::Kind::Press:
        Input::current().setValue(a.target, 1);
        break;
    case Action::Kind::Hold:
        Input::current().setValue(a.target, a.value);
        break;
    case Action::Kind::Release:
        Input::current().setValue(a.target, 0);
        break;
    // Makes the same write as keyDown.
    case Action::Kind::Key:
        Input::current().setKey(a.target, true);
        break;
    case Action::Kind::Move: {
        SceneObject* o = object(a.target);
        // Moving to a position leaves the rotation alone, while moving to another object copies
        // both its position and its rotation.
        if (a.hasPosition) {
            o->setPosition(a.position);
        } else {
            SceneObject* to = object(a.to);
            o->setPosition(to->position());
            o->setRotation(to->rotation());
        }
        break;
    }
    case Action::Kind::Rotate:
        object(a.target)->setEulerAngles(a.position);
        break;
    case Action::Kind::Activate:
        object(a.target)->setActive(true);
        break;
    case Action::Kind::Deactivate:
        object(a.target)->setActive(false);
        break;
    case Action::Kind::Dump:
        // A second dump with the same name replaces the first.
        snapshots[a.target] = snapshot(e);
        break;
    case Action::Kind::Drag:
    case Action::Kind::Touch:
    case Action::Kind::Mouse:
        // These kinds can last for some seconds, so they are handed to `gestures` to be started
        // instead of being completed by a single write here.
        gestures.start(e, a);
        break;
    case Action::Kind::Pad:
        // An installed player gets buttons and axes alike, with the raw value. Otherwise the name
        // chooses the write, and for a button any value but 0 means down, so 0.5 and -1 both press
        // it.
        if (padPlayer())
            padPlayer()(a.target, a.value);
        else if (isPadAxisName(a.target))
            Input::current().setPadAxis(a.target, a.value);
        else
            Input::current().setPadButton(a.target, a.value != 0);
        break;
    case Action::Kind::KeyDown:
    case Action::Kind::KeyUp:
        Input::current().setKey(a.target, a.kind == Action::Kind::KeyDown);
        break;
    case Action::Kind::MouseTo:
        Input::current().setMousePosition(a.point);
        // The position is set first, then the motion is added separately; a motion of zero, which
        // is also what a missing "by" should amount to, makes no write.
        if (a.from.x != 0 || a.from.y != 0) Input::current().addMouseDelta(a.from.x, a.from.y);
        break;
    case Action::Kind::Wheel:
        Input::current().addScroll(a.value);
        break;
    case Action::Kind::TouchAt:
        Input::current().setTouch(a.finger, a.point);
        break;
    case Action::Kind::TouchEnd:
        Input::current().endTouch(a.finger);
        break;
    // The pointer kinds go to the engine by screen position, not through the input's devices as
    // touchAt and mouseTo do.
    case Action::Kind::PointerDown:
        e.pointerAt(a.point, PointerKind::Down, a.finger);
        break;
    case Action::Kind::PointerDrag:
        e.pointerAt(a.point, PointerKind::Drag, a.finger);
        break;
    case Action::Kind::PointerUp:
        e.pointerAt(a.point, PointerKind::Up, a.finger);
        break;
    case Action::Kind::End: // the runner ends the run after this frame
        break;
    case Action::Kind::Screenshot:
        // The test for a render server comes first, so a run without one reports the error and
        // never calls through a null pointer. A screenshot that returns false gives the same
        // message.
        if (!e.servers().render || !e.servers().render->screenshot(a.target))
            fail("a screenshot needs the window (this run is headless)");
        break;
    }
}

} // namespace lh
