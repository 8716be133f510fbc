#pragma once

#include <string>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/WidgetFocus.h"

namespace lh::test {

// A player at the keyboard of a menu: the window's focus run before each engine frame, and keys
// tapped (held one frame, let go the next).
struct MenuKeys {
    static constexpr Vec3 kScreen{1280, 720, 0};

    void frame(Engine& e) {
        focus.update(e, kScreen);
        e.tick(1.0f / 60.0f);
    }
    void tap(Engine& e, const char* key) {
        e.servers().input->setKey(key, true);
        frame(e);
        e.servers().input->setKey(key, false);
        frame(e);
    }
    std::string focused() const { return focus.focused() ? focus.focused()->name : "none"; }

    WidgetFocus focus;
};

} // namespace lh::test
