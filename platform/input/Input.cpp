#include "platform/input/Input.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace lh {

Input& Input::current() {
    Engine& e = Engine::current();
    if (Input* i = e.module<Input>()) return *i;
    return e.addModule<Input>();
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

void Input::setValue(std::string_view name, float value) { set(inputs_, name, value); }
void Input::setKey(std::string_view key, bool down) { set(keys_, key, down ? 1.0f : 0.0f); }

bool Input::isKnown(std::string_view name) const {
    return std::find(declared_.begin(), declared_.end(), name) != declared_.end();
}
void Input::declare(std::string_view name) {
    if (!isKnown(name)) declared_.emplace_back(name);
}

void Input::endOfFrame() {
    for (auto& s : inputs_) s.down = s.up = false;
    for (auto& s : keys_) s.down = s.up = false;
    scroll_ = 0;
}

float Input::getAxis(std::string_view n) {
    const State* s = current().find(current().inputs_, n);
    return s ? s->value : 0;
}
bool Input::getButton(std::string_view n) { return getAxis(n) != 0; }
bool Input::getButtonDown(std::string_view n) {
    const State* s = current().find(current().inputs_, n);
    return s && s->down;
}
bool Input::getButtonUp(std::string_view n) {
    const State* s = current().find(current().inputs_, n);
    return s && s->up;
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
Vec3 Input::mousePosition() { return current().mouse_; }
float Input::mouseScroll() { return current().scroll_; }

} // namespace lh
