#include "platform/ui/WidgetFocus.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/MenuPanel.h"
#include "platform/ui/WidgetDrawList.h"
#include "platform/ui/WidgetRect.h"
#include "platform/ui/WidgetServer.h"

namespace lh {

namespace {

// An axis counts as pressed beyond this, so a stick's edge is one step as a key's is.
constexpr float kEdge = 0.5f;

bool gated(const SceneObject& o) {
    const EventSystem* es = o.getComponent<EventSystem>();
    return es && !es->enabled();
}

// The topmost shown menu panel under `o`, in tree order (the later one is drawn on top).
void lastPanel(SceneObject& o, SceneObject*& found) {
    if (!o.activeInHierarchy() || gated(o)) return;
    if (const MenuPanel* m = o.getComponent<MenuPanel>(); m && m->enabled()) found = &o;
    for (SceneObject* ch : o.children())
        lastPanel(*ch, found);
}

// An edge of an axis: -1 or 1 in the frame it passes kEdge, else 0.
int edge(float now, float& last) {
    int e = 0;
    if (now > kEdge && last <= kEdge) e = 1;
    if (now < -kEdge && last >= -kEdge) e = -1;
    last = now;
    return e;
}

} // namespace

bool WidgetFocus::isBackName(std::string_view name) {
    static constexpr std::string_view kWords[] = {"back", "close", "cross", "no"};
    // Words split at capitals, underscores, blanks and digits, compared without case.
    size_t i = 0;
    while (i < name.size()) {
        while (i < name.size() && !std::isalpha(static_cast<unsigned char>(name[i])))
            ++i;
        size_t start = i++;
        while (i < name.size() && std::islower(static_cast<unsigned char>(name[i])))
            ++i;
        // A run of capitals is one word ("NO", "OK").
        if (i == start + 1)
            while (i < name.size() && std::isupper(static_cast<unsigned char>(name[i])))
                ++i;
        std::string_view word = name.substr(start, i - start);
        for (std::string_view w : kWords)
            if (word.size() == w.size() &&
                std::equal(word.begin(), word.end(), w.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == b;
                }))
                return true;
    }
    return false;
}

void WidgetFocus::collect(SceneObject& o) {
    if (!o.activeInHierarchy() || gated(o)) return;
    if (const Button* b = o.getComponent<Button>();
        b && b->enabled() && b->interactable && o.getComponent<WidgetRect>())
        buttons_.push_back(&o);
    for (SceneObject* ch : o.children())
        collect(*ch);
}

void WidgetFocus::focus(const SceneObject& button) {
    for (SceneObject* b : buttons_)
        if (b == &button) focused_ = b;
}

void WidgetFocus::update(Engine& engine, Vec3 screen) {
    canvasesInDrawOrder(engine, canvases_);
    SceneObject* panel = nullptr;
    for (const auto& [order, canvas] : canvases_)
        lastPanel(*const_cast<SceneObject*>(canvas), panel);

    buttons_.clear();
    if (panel) collect(*panel);
    panel_ = panel;
    if (buttons_.empty()) {
        focused_ = nullptr;
    } else if (!focused_ ||
               std::find(buttons_.begin(), buttons_.end(), focused_.get()) == buttons_.end()) {
        focused_ = buttons_.front();
    }

    if (!engine.servers().input) return;
    int up = edge(Input::getAxisRaw("Vertical") + Input::getAxisRaw("MenuVertical"), lastVertical_);
    int right = edge(Input::getAxisRaw("Horizontal") + Input::getAxisRaw("MenuHorizontal"),
                     lastHorizontal_);
    if (!focused_) return;
    // Screen y grows downwards: up on the stick is towards smaller y.
    if (up)
        move({0, -float(up), 0}, screen);
    else if (right)
        move({float(right), 0, 0}, screen);

    if (Input::getButtonDown("Submit")) {
        if (Button* b = focused_->getComponent<Button>()) b->click();
    } else if (Input::getButtonDown("Back")) {
        for (SceneObject* o : buttons_)
            if (isBackName(o->name)) {
                o->getComponent<Button>()->click();
                break;
            }
    }
}

void WidgetFocus::move(Vec3 direction, Vec3 screen) {
    auto from = WidgetServer::screenRect(*focused_, screen);
    if (!from) return;
    Vec3 c = from->centre();
    SceneObject* best = nullptr;
    float bestScore = 0;
    for (SceneObject* o : buttons_) {
        if (o == focused_.get()) continue;
        auto r = WidgetServer::screenRect(*o, screen);
        if (!r) continue;
        Vec3 d = r->centre() - c;
        float along = d.x * direction.x + d.y * direction.y;
        if (along <= 1) continue;
        float across = std::abs(d.x * direction.y - d.y * direction.x);
        if (across > 2 * along) continue; // more beside than ahead
        // Straight ahead wins over nearer ones far to the side.
        float score = along + 2 * across;
        if (!best || score < bestScore) best = o, bestScore = score;
    }
    if (best) focused_ = best;
}

} // namespace lh
