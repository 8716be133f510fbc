#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace lh {

class Engine;
class SceneObject;

// A keyboard and game-controller focus on the buttons of the topmost shown MenuPanel (highest
// canvas sorting order, then last in tree order): the shown, interactable buttons with a
// rectangle below it, not behind a disabled event dispatcher. The focus starts on the panel's
// first button in tree order and moves to the nearest button in the direction of an edge of
// "Vertical" or "Horizontal" (or of "MenuVertical" and "MenuHorizontal", the pad's dpad, which the
// game uses for other things); "Submit" clicks it; "Back" clicks the panel's way back, a button
// whose name has a word back, close, cross or no ("Back", "CloseButton", "No"). A panel without
// one ignores "Back". Without a shown menu panel nothing is focused and no input is used.
class WidgetFocus {
  public:
    // Reads this frame's inputs and acts; once a frame, before the engine's frame, on a screen
    // of `screen` pixels (for the buttons' places).
    void update(Engine& engine, Vec3 screen);
    // Focuses a button of the current panel (the mouse went over it); others are ignored.
    void focus(const SceneObject& button);

    SceneObject* focused() const { return focused_.get(); }
    SceneObject* panel() const { return panel_.get(); }
    // Whether a button's name says it leads back.
    static bool isBackName(std::string_view name);

  private:
    void collect(SceneObject& o);
    void move(Vec3 direction, Vec3 screen);

    Ref<SceneObject> panel_, focused_;
    std::vector<SceneObject*> buttons_; ///< this frame's buttons of the panel, in tree order
    std::vector<std::pair<int, const SceneObject*>> canvases_; ///< sorting order, canvas
    float lastVertical_ = 0, lastHorizontal_ = 0;
};

} // namespace lh
