/*
 * Builds a replayable script from input as it happens. The tap methods compare a write with the
 * last known state, then either append an action through add() or, for mouse, wheel and pad axes,
 * let merge() update the one already made in this frame. Both compare stamp_ with the game clock
 * and call newFrame() when it has moved on. Once full() finds a limit reached, add() drops
 * whatever follows, and actions() ends the script at the last frame noted before that.
 */
#include "app/Recorder.h"

#include <charconv>
#include <cstdlib>

#include "app/Options.h"
#include "app/Script.h"
#include "platform/core/Time.h"

namespace lh {

namespace {

// The shortest decimal that reads back as the same float: 1.3333334, not 1.3333333730697632.
double num(float f) {
    char text[32];
    // The length passed leaves one byte of the buffer for the terminator that strtod needs.
    auto end = std::to_chars(text, text + sizeof text - 1, f).ptr;
    *end = 0;
    return std::strtod(text, nullptr);
}

Recorder::Json xy(Vec3 p) {
    return Recorder::Json::array({num(p.x), num(p.y)});
}

Recorder::Json xyz(Vec3 p) {
    return Recorder::Json::array({num(p.x), num(p.y), num(p.z)});
}

size_t lineBytes(const Recorder::Json& a) {
    return a.dump().size() + 2; // ",\n"
}

const char* pointerWord(PointerKind k) {
    switch (k) {
    case PointerKind::Down:
        return "pointerDown";
    case PointerKind::Drag:
        return "pointerDrag";
    default:
        return "pointerUp";
    }
}

// Room kept for the end action.
constexpr size_t kEndBytes = 64;

} // namespace

void Recorder::newFrame() {
    stamp_ = clock_.unscaledTime;
    // The slots index the actions of the frame just left; without this reset, new motion would be
    // merged into an old frame's action.
    mouseAction_ = wheelAction_ = -1;
    padActions_.clear();
}

bool Recorder::full() {
    // The first reason found sticks, so a recording that was cut never resumes.
    if (!cutShort_.empty()) return true;
    if (clock_.unscaledTime > kMaxGameSeconds)
        cutShort_ = "a script's actions are at most " + std::to_string(int(kMaxGameSeconds)) +
                    " s from the start";
    else if (actions_.size() + 1 >= kMaxScriptActions)
        cutShort_ = "a script holds at most " + std::to_string(kMaxScriptActions) + " actions";
    else if (bytes_ + kEndBytes >= kMaxScriptBytes)
        cutShort_ = "a script holds at most " + std::to_string(kMaxScriptBytes) + " bytes";
    else
        return false;
    cutAt_ = lastFrame_;
    return true;
}

Recorder::Json& Recorder::add(Json action) {
    static Json dropped;
    if (stamp_ != clock_.unscaledTime) newFrame();
    // A dropped action still needs something to return by reference; merge() notices the drop
    // because actions_ has not grown.
    if (full()) return dropped = Json::object();
    Json a = {{"at", stamp_}};
    a.update(action);
    bytes_ += lineBytes(a);
    actions_.push_back(std::move(a));
    return actions_.back();
}

void Recorder::value(std::string_view name, float v) {
    // A name not seen before counts as 0, so a first write of 0 records nothing. Then 1, 1, 0
    // gives one hold and one release.
    auto [it, fresh] = values_.try_emplace(std::string(name), 0.0f);
    if (it->second == v) return;
    it->second = v;
    add(v != 0 ? Json{{"hold", name}, {"value", num(v)}} : Json{{"release", name}});
}

void Recorder::key(std::string_view key, bool down) {
    auto [it, fresh] = keys_.try_emplace(std::string(key), 0.0f);
    if ((it->second != 0) == down) return;
    it->second = down ? 1.0f : 0.0f;
    add({{down ? "keyDown" : "keyUp", key}});
}

void Recorder::padButton(std::string_view button, bool down) {
    auto [it, fresh] = pad_.try_emplace(std::string(button), 0.0f);
    if ((it->second != 0) == down) return;
    it->second = down ? 1.0f : 0.0f;
    add({{"pad", button}, {"value", down ? 1 : 0}});
}

void Recorder::merge(long& slot, const Json& fresh, const std::function<void(Json&)>& change) {
    if (stamp_ != clock_.unscaledTime) newFrame();
    // A slot below 0 means no action yet in this frame. The index is kept only if add() really
    // appended one.
    if (slot < 0) {
        size_t before = actions_.size();
        add(fresh);
        if (actions_.size() > before) slot = long(before);
        return;
    }
    Json& action = actions_[size_t(slot)];
    bytes_ -= lineBytes(action);
    change(action);
    bytes_ += lineBytes(action);
}

void Recorder::padAxis(std::string_view axis, float v) {
    // This must come before the slot is taken below: newFrame() clears padActions_, and doing so
    // inside merge() would leave its slot reference dangling.
    if (stamp_ != clock_.unscaledTime) newFrame();
    auto [it, fresh] = pad_.try_emplace(std::string(axis), 0.0f);
    if (it->second == v) return;
    it->second = v;
    auto [slot, none] = padActions_.try_emplace(std::string(axis), -1);
    merge(slot->second, {{"pad", axis}, {"value", num(v)}}, [&](Json& a) { a["value"] = num(v); });
}

void Recorder::mousePosition(Vec3 p) {
    if (stamp_ != clock_.unscaledTime) newFrame();
    if (p == mouse_) return;
    mouse_ = p;
    merge(mouseAction_, {{"mouseTo", xy(p)}}, [&](Json& a) { a["mouseTo"] = xy(p); });
}

void Recorder::mouseDelta(float dx, float dy) {
    if (dx == 0 && dy == 0) return;
    // Summed in float, as the input sums them.
    merge(mouseAction_, {{"mouseTo", xy(mouse_)}, {"by", xy({dx, dy, 0})}}, [&](Json& a) {
        // An action begun by mousePosition() has no "by" yet and starts from zero. Motions of (3,
        // 0) and (2, -1) in one frame end as [5, -1].
        Vec3 by =
            a.contains("by") ? Vec3{a["by"][0].get<float>(), a["by"][1].get<float>(), 0} : Vec3{};
        a["by"] = xy({by.x + dx, by.y + dy, 0});
    });
}

void Recorder::scroll(float steps) {
    if (steps == 0) return;
    merge(wheelAction_, {{"wheel", num(steps)}},
          [&](Json& a) { a["wheel"] = num(a["wheel"].get<float>() + steps); });
}

void Recorder::touch(int fingerId, Vec3 p) {
    auto it = touches_.find(fingerId);
    if (it != touches_.end() && it->second == p) return;
    touches_[fingerId] = p;
    add({{"touchAt", xy(p)}, {"finger", fingerId}});
}

void Recorder::touchEnd(int fingerId) {
    // Forgetting the finger lets a new touch at the very same point be recorded instead of passing
    // for a repeat.
    touches_.erase(fingerId);
    add({{"touchEnd", fingerId}});
}

void Recorder::pointer(Vec3 screen, PointerKind kind, int pointerId) {
    add({{pointerWord(kind), xy(screen)}, {"finger", pointerId}});
}

void Recorder::scripted(const Action& a) {
    using K = Action::Kind;
    switch (a.kind) {
    case K::Call:
        // A null argument stands for none, as in runAction(). Others go through text because
        // Action's JSON type differs from the ordered one used here.
        if (a.arg.is_null())
            add({{"call", a.target}});
        else
            add({{"call", a.target}, {"arg", Json::parse(a.arg.dump())}});
        break;
    case K::Set:
        add({{"set", a.target}, {"value", Json::parse(a.arg.dump())}});
        break;
    case K::Move:
        if (a.hasPosition)
            add({{"move", a.target}, {"position", xyz(a.position)}});
        else
            add({{"move", a.target}, {"to", a.to}});
        break;
    case K::Rotate:
        add({{"rotate", a.target}, {"to", xyz(a.position)}});
        break;
    case K::Activate:
        add({{"activate", a.target}});
        break;
    case K::Deactivate:
        add({{"deactivate", a.target}});
        break;
    case K::Click:
        add({{"click", a.target}});
        break;
    case K::Dump:
        add({{"dump", a.target}});
        break;
    default:
        break;
    }
}

void Recorder::frame(double t) {
    if (cutShort_.empty()) lastFrame_ = t;
}

Recorder::Json Recorder::actions() const {
    Json out = Json::array();
    if (lastFrame_ < 0) return out;
    double end = cutShort_.empty() ? lastFrame_ : cutAt_;
    // Actions stamped after the last frame are left out, since the replay ends there.
    for (const Json& a : actions_)
        if (a["at"].get<double>() <= end) out.push_back(a);
    // cutAt_ is still -1 if the recording was cut before any frame; then no end is written.
    if (end >= 0) out.push_back({{"at", end}, {"end", true}});
    return out;
}

std::string Recorder::text() const {
    Json list = actions();
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i)
        out += (i ? ",\n " : "\n ") + list[i].dump();
    return out + (list.empty() ? "]\n" : "\n]\n");
}

} // namespace lh
