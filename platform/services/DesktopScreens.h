#pragma once

#include <string>

#include "platform/core/Component.h"

namespace lh {

// The window's own screens (settings, controls) as a scene's buttons open them: an operation
// asks for a screen, recorded as a "screens" service call, and the window shows it at its next
// frame. Without a window the request is only recorded.
class DesktopScreens : public Component {
  public:
    // The screen asked for and not yet shown: "settings", "controls" or empty. Class-wide: a
    // request survives the scene load of the frame it was made in.
    static inline std::string requested;

    void OpenSettings() { open("settings"); }
    void OpenControls() { open("controls"); }

    // The screen asked for, handed over once.
    static std::string take();

    static void reflect(TypeBuilder<DesktopScreens>& b) {
        b.field<&requested>().state();
        b.op<&DesktopScreens::OpenSettings>().op<&DesktopScreens::OpenControls>();
    }

  private:
    void open(const char* screen);
};

} // namespace lh
