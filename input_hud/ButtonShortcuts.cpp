/*
 * Lets named inputs work on-screen buttons by queuing pointer events on their widgets. start()
 * logs shortcuts whose widget is missing; update() first ends finished holds, then matches new
 * presses against the list in order. A hold is remembered from its press to its release.
 */
#include "input_hud/ButtonShortcuts.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"

namespace lh {

void ButtonShortcuts::reflect(TypeBuilder<ButtonShortcuts>& b) {
    b.field<&ButtonShortcuts::shortcuts>();
}

void ButtonShortcuts::start() {
    for (const ButtonShortcut& s : shortcuts)
        if (!engine().find(s.button))
            Log::error("ButtonShortcuts on \"" + printable(object().path()) + "\": no widget " +
                       inQuotes(s.button) + " for " + inQuotes(s.input));
}

// Null when the widget is missing, hidden or has a Button that is not interactable; one without a
// Button counts as usable.
SceneObject* ButtonShortcuts::usable(const ButtonShortcut& s) const {
    SceneObject* o = engine().find(s.button);
    if (!o || !o->activeInHierarchy()) return nullptr;
    const Button* b = o->getComponent<Button>();
    return b && !b->interactable ? nullptr : o;
}

void ButtonShortcuts::update() {
    // Releases first: a widget held by an input lets go where it was pressed, even if hidden.
    std::erase_if(held_, [](const Held& h) {
        // Also let go when the input merely reads as not held, so a missed up event cannot leave
        // the widget pressed.
        if (!Input::getButtonUp(h.input) && Input::getButton(h.input)) return false;
        if (SceneObject* o = h.target.get()) engine().queuePointerUp(*o);
        return true;
    });
    std::vector<const std::string*> taken;
    for (const ButtonShortcut& s : shortcuts) {
        if (std::any_of(taken.begin(), taken.end(), [&](auto* t) { return *t == s.input; }))
            continue;
        if (!Input::getButtonDown(s.input)) continue;
        SceneObject* o = usable(s);
        if (!o) continue;
        // Claimed only once a usable widget is found, so an unusable one leaves the press to the
        // next entry.
        taken.push_back(&s.input);
        if (!s.hold) {
            engine().queueClick(*o);
            continue;
        }
        engine().queuePointerDown(*o);
        held_.push_back({s.input, o});
    }
}

} // namespace lh
