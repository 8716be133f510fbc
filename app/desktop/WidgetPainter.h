#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/desktop/DesktopUi.h"
#include "platform/render/gl/WidgetStencil.h"
#include "platform/ui/WidgetDrawList.h"
#include "platform/ui/WidgetFocus.h"

struct ImDrawList;
struct ImFont;

namespace lh {

class SceneObject;

// Paints the scene's widgets each frame with Dear ImGui, on its background draw list so that
// ImGui windows (the settings screens) sit on top: the frame's WidgetDrawList, every item at its
// rectangle, sprites drawn from shapes (no textures), labels in DejaVu Sans Bold, a button's look
// by the mouse (hover, pressed) and its interactable flag, and a ring round the button the
// keyboard and the pad have focused (WidgetFocus), and masks and cut-outs through the stencil
// buffer. Its buffers are kept from frame to frame, so a steady frame allocates nothing.
class WidgetPainter : public DesktopPart {
  public:
    static constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    // The label sizes baked into the font atlas (pixels); others are scaled from the nearest.
    static constexpr float kFontSizes[] = {18, 36, 72};

    explicit WidgetPainter(std::string fontFile = kFontFile) : fontFile_(std::move(fontFile)) {}

    void start(const DesktopContext& c) override;
    // Moves the keyboard and pad focus, before the engine's frame (a click lands in it).
    void beginFrame(Engine& e) override;
    void draw(Engine& e) override;

    // Adds the label fonts to the current ImGui context's atlas. A missing or unreadable file is
    // one log line and the labels use ImGui's built-in font; false then.
    bool loadFonts();
    // Paints the engine's widgets on `dl` for a screen of `screen` pixels, with the mouse at
    // `mouse` (pixels) and its left button held or not.
    void paint(const Engine& engine, ImDrawList& dl, Vec3 screen, Vec3 mouse, bool mouseDown);
    const WidgetDrawList& drawList() const { return list_; }
    WidgetFocus& focus() { return focus_; }

  private:
    ImFont* fontFor(float pixels) const;
    std::string_view caption(std::string_view name);
    void paintItem(ImDrawList& dl, const WidgetItem& it, WidgetLook look);
    // A label's lines as last laid out, by offsets into its copy of the text.
    struct LabelLine {
        uint32_t begin, end;
        float width; ///< pixels
    };
    struct LabelLayout {
        std::string text;
        const ImFont* font = nullptr;
        float size = 0, wrap = 0;
        std::vector<LabelLine> lines;
    };
    void paintLabel(ImDrawList& dl, const ScreenRect& r, float size, unsigned colour,
                    std::string_view text);
    static void layOut(LabelLayout& l, ImFont* font, float size, float wrap, std::string_view text);
    // Switches the stencil masks and cut-outs are drawn with, when it changes.
    void setStencil(ImDrawList& dl, const WidgetStencil& s);

    std::string fontFile_;
    std::vector<ImFont*> fonts_; ///< same order as kFontSizes; empty: ImGui's own font
    WidgetDrawList list_;
    WidgetFocus focus_;
    Vec3 lastMouse_;
    const SceneObject* hovered_ = nullptr;
    bool mouseDown_ = false;
    bool stencilBits_ = true;                                   ///< the window has a stencil buffer
    WidgetStencil stencil_;                                     ///< as the last item left it
    std::vector<std::pair<std::string, std::string>> captions_; ///< name, caption
    std::vector<LabelLayout> labels_; ///< the frame's labels in the order drawn
    size_t labelCount_ = 0;
};

} // namespace lh
