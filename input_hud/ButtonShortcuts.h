#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace lh {

// One named input that works an on-screen button: clicks it when the input goes down, or, with
// `hold`, presses it while the input is held (an accelerator pedal).
struct ButtonShortcut {
    std::string input;  ///< a named input of the bindings ("StartEngine")
    std::string button; ///< the widget's object path ("Canvas/StartButton")
    bool hold = false;

    static void reflect(RecordBuilder<ButtonShortcut>& b) {
        b.field<&ButtonShortcut::input>()
            .field<&ButtonShortcut::button>()
            .field<&ButtonShortcut::hold>();
    }
};

// Keys and pad buttons for the scene's on-screen buttons, so a keyboard or a pad plays what a
// finger does. Entries of one input are tried in order: the first whose widget is shown and
// interactable takes the press (one key pauses and resumes through two buttons).
class ButtonShortcuts : public Component {
  public:
    std::vector<ButtonShortcut> shortcuts;

    void start() override;
    void update() override;

    static void reflect(TypeBuilder<ButtonShortcuts>& b);

  private:
    struct Held {
        std::string input;
        Ref<SceneObject> target;
    };
    SceneObject* usable(const ButtonShortcut& s) const;
    std::vector<Held> held_;
};

} // namespace lh
