#include "platform/input/Input.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneLibrary.h"

namespace lh {

Input::Input() {
    if (!Engine::exists()) return;
    std::string path = Engine::current().library().assetsDir() + "/input.json";
    if (std::filesystem::exists(path)) loadBindings(path);
}

void Input::bindKeys(std::string_view name, std::vector<std::string> positive,
                     std::vector<std::string> negative) {
    std::erase_if(bindings_, [&](const KeyBinding& b) { return b.name == name; });
    bindings_.push_back({std::string(name), std::move(positive), std::move(negative)});
}

void Input::loadBindings(const std::string& path) {
    using nlohmann::json;
    auto bad = [&](const std::string& what) { Log::error(printable(path) + ": " + what); };
    json j;
    std::string error;
    if (!readJsonFile(path, j, error)) return bad(error);
    if (!j.is_object()) return bad("expected an object of input names");
    for (auto& [name, keys] : j.items()) {
        std::vector<std::string> lists[2];
        const char* sides[2] = {"positive", "negative"};
        bool ok = keys.is_object();
        for (int i = 0; ok && i < 2; ++i) {
            if (!keys.contains(sides[i])) continue;
            ok = keys[sides[i]].is_array();
            for (auto& k : keys[sides[i]]) {
                ok = ok && k.is_string();
                if (k.is_string()) lists[i].push_back(k.get<std::string>());
            }
        }
        if (!ok) {
            bad(name + ": expected {\"positive\": [key names], \"negative\": [key names]}");
            continue;
        }
        bindKeys(name, std::move(lists[0]), std::move(lists[1]));
    }
}

const Input::KeyBinding* Input::binding(std::string_view name) const {
    for (auto& b : bindings_)
        if (b.name == name) return &b;
    return nullptr;
}

float Input::keyValue(std::string_view name) const {
    const KeyBinding* b = binding(name);
    if (!b) return 0;
    auto held = [&](const std::vector<std::string>& keys) {
        for (auto& k : keys)
            if (const State* s = find(keys_, k); s && s->value != 0) return true;
        return false;
    };
    return (held(b->positive) ? 1.0f : 0.0f) - (held(b->negative) ? 1.0f : 0.0f);
}

Input& Input::current() {
    Input* i = Engine::current().servers().input;
    if (!i) throw std::logic_error("the engine has no input server (not built by the bootstrap)");
    return *i;
}

Input::State* Input::find(std::vector<State>& v, std::string_view n) {
    for (auto& s : v)
        if (s.name == n) return &s;
    return nullptr;
}
const Input::State* Input::find(const std::vector<State>& v, std::string_view n) const {
    for (auto& s : v)
        if (s.name == n) return &s;
    return nullptr;
}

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
}
void Input::setKey(std::string_view key, bool down) {
    set(keys_, key, down ? 1.0f : 0.0f);
}

bool Input::isKnown(std::string_view name) const {
    return std::find(declared_.begin(), declared_.end(), name) != declared_.end();
}
void Input::declare(std::string_view name) {
    if (!isKnown(name)) declared_.emplace_back(name);
}

void Input::setTouch(int fingerId, Vec3 position) {
    position.z = 0;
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
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) t.phase = TouchPhase::Ended;
}

void Input::endOfFrame() {
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches_)
        t.phase = TouchPhase::Stationary;
    for (auto& s : inputs_)
        s.down = s.up = false;
    for (auto& s : keys_)
        s.down = s.up = false;
    scroll_ = 0;
}

float Input::getAxis(std::string_view n) {
    const Input& in = current();
    const State* s = in.find(in.inputs_, n);
    if (s && s->value != 0) return s->value;
    return in.keyValue(n);
}
bool Input::getButton(std::string_view n) {
    return getAxis(n) != 0;
}
bool Input::getButtonDown(std::string_view n) {
    const Input& in = current();
    const State* s = in.find(in.inputs_, n);
    if (s && s->down) return true;
    if (const KeyBinding* b = in.binding(n))
        for (auto& k : b->positive)
            if (const State* ks = in.find(in.keys_, k); ks && ks->down) return true;
    return false;
}
bool Input::getButtonUp(std::string_view n) {
    const Input& in = current();
    const State* s = in.find(in.inputs_, n);
    if (s && s->up) return true;
    if (const KeyBinding* b = in.binding(n))
        for (auto& k : b->positive)
            if (const State* ks = in.find(in.keys_, k); ks && ks->up) return true;
    return false;
}
bool Input::getKey(std::string_view k) {
    const State* s = current().find(current().keys_, k);
    return s && s->value != 0;
}
bool Input::getKeyDown(std::string_view k) {
    const State* s = current().find(current().keys_, k);
    return s && s->down;
}
bool Input::getKeyUp(std::string_view k) {
    const State* s = current().find(current().keys_, k);
    return s && s->up;
}
Vec3 Input::mousePosition() {
    return current().mouse_;
}
float Input::mouseScroll() {
    return current().scroll_;
}
int Input::touchCount() {
    return static_cast<int>(current().touches_.size());
}
const Touch& Input::touch(int i) {
    static const Touch none;
    const auto& list = current().touches_;
    return i >= 0 && i < static_cast<int>(list.size()) ? list[size_t(i)] : none;
}

} // namespace lh
