#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/ui/UiMaterial.h"
#include "platform/ui/WidgetServer.h"

namespace lh {

class Engine;
class SceneObject;

// How a clickable widget looks this frame.
// Hover is the painter's: the draw list knows no mouse.
enum class WidgetLook { Plain, Normal, Hover, Pressed, Disabled };

// One thing to draw for the widgets, in screen pixels, back to front.
struct WidgetItem {
    enum class Kind {
        Picture, ///< an image: `sprite` (empty for a plain rectangle) tinted by `color`
        Label,   ///< a text label, centred in `rect`, `pixelSize` high
        Caption, ///< a clickable widget's name, for those without a label of their own
        Track,   ///< a slider: `fill` is its value between its ends
        MaskEnd, ///< the mask begun by the last item that wrote one ends here
    };
    Kind kind = Kind::Picture;
    ScreenRect rect;
    Color color;
    float fill = 1;      ///< images: the shown part, from the left; sliders: the value, 0..1
    float pixelSize = 0; ///< labels and captions
    std::string_view sprite;
    std::string_view text; ///< labels: the component's text; captions: the object's name
    WidgetLook look = WidgetLook::Plain;
    UiMaterial material;      ///< pictures: how they meet the masks' stencil
    bool writesMask = false;  ///< a mask's picture: its shape becomes the mask
    bool showsPicture = true; ///< a mask's picture is also drawn
    const SceneObject* source = nullptr;
};

// The shown canvases (active, with an enabled Canvas; one inside another is drawn with it) in the
// order they are drawn: by sorting order, lower first, then in tree order. `out` is reused.
void canvasesInDrawOrder(const Engine& engine,
                         std::vector<std::pair<int, const SceneObject*>>& out);

// Builds the frame's widget drawing from the scene: every active canvas by its sorting order
// (lower first), inside one the objects in tree order, each image, slider and label of an active
// object at its rectangle. An image or label without a rectangle of its own takes its nearest
// ancestor's (a button's label, a level's lock); a clickable widget without text or a picture of
// its own is captioned with its name, and one without a picture either still shows: a button as a
// button, another area that takes presses (a touch area) as an outline. An image with a Mask
// writes its shape, the pictures below it carry the material they ask for inside it, and a
// MaskEnd item follows the last of them. The strings point into the scene: use the list before
// the scene changes.
class WidgetDrawList {
  public:
    // Whether a widget is held down, for the pressed look (the caller knows the pointers).
    using PressedTest = std::function<bool(const SceneObject&)>;

    void build(const Engine& engine, Vec3 screen, const PressedTest& pressed = {});
    const std::vector<WidgetItem>& items() const { return items_; }

    // A widget name as a caption: words split at capitals and underscores, a trailing "Button"
    // dropped ("PauseButton" -> "Pause", "Engine_Start" -> "Engine Start").
    static std::string captionOf(std::string_view name);

  private:
    std::vector<WidgetItem> items_;
    std::vector<std::pair<int, const SceneObject*>> canvases_;
};

} // namespace lh
