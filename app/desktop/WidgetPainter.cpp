/*
 * Draws the game's on-screen widgets as ImGui shapes and text instead of image files. Each frame
 * beginFrame() updates the keyboard focus, then draw() hands the mouse and screen to paint(),
 * which builds the widget list, finds the hovered widget and walks the items from back to front.
 * paintItem() picks a shape by sprite name, and text goes through paintLabel(), which reuses line
 * breaks from the frame before. Masks work through stencil changes queued among the shapes, so the
 * order in which things are added to the draw list matters. start() must have loaded the fonts
 * before labels get their proper face.
 */
#include "app/desktop/WidgetPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/RenderServer.h"

namespace lh {

namespace {

constexpr float kPi = 3.14159265f;
// Labels are never written smaller than this (pixels): smaller does not read.
constexpr float kSmallestText = 10;

// Packs a colour with red in the lowest byte and alpha in the highest, ImGui's default layout;
// paintLabel() takes it apart the same way. The added 0.5 rounds to nearest, so 0.5 becomes 128.
ImU32 rgba(float r, float g, float b, float a) {
    auto c = [](float v) { return unsigned(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return c(r) | c(g) << 8 | c(b) << 16 | c(a) << 24;
}
// Multiplies channel by channel, so a white tint changes nothing and a tint with alpha 0.5 halves
// the opacity. Clamping comes after the product.
ImU32 tinted(Color base, Color tint) {
    return rgba(base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a);
}

struct Box {
    ImVec2 min, max;
    float w() const { return max.x - min.x; }
    float h() const { return max.y - min.y; }
    ImVec2 centre() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
    // Round shapes are sized by the shorter side, so they stay circles inside a wide or tall
    // rectangle.
    float side() const { return std::min(w(), h()); }
    // A point by fractions of the box.
    ImVec2 at(float fx, float fy) const { return {min.x + w() * fx, min.y + h() * fy}; }
};
Box boxOf(const ScreenRect& r) {
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

// A button's face: its fill by look, a lighter top half and a rim.
void buttonFace(ImDrawList& dl, const Box& b, WidgetLook look, Color tint) {
    // These first colours are the Normal look; the switch replaces them for the others.
    Color fill{0.12f, 0.36f, 0.64f, 0.95f};
    Color rim{0.55f, 0.75f, 1.0f, 1.0f};
    switch (look) {
    case WidgetLook::Hover:
        fill = {0.20f, 0.50f, 0.84f, 0.97f}, rim = {0.85f, 0.93f, 1, 1};
        break;
    case WidgetLook::Pressed:
        fill = {0.07f, 0.22f, 0.42f, 1}, rim = {1.0f, 0.85f, 0.3f, 1};
        break;
    case WidgetLook::Disabled:
        fill = {0.30f, 0.31f, 0.34f, 0.75f}, rim = {0.5f, 0.5f, 0.52f, 0.8f};
        break;
    default:
        break;
    }
    // The corner radius grows with the button up to 12: a shorter side of 40 gives 8, and from 60
    // on it stays 12.
    float round = std::min(12.0f, b.side() * 0.2f);
    dl.AddRectFilled(b.min, b.max, tinted(fill, tint), round);
    // A pressed button goes without the lighter top half, which makes it look pushed in.
    if (look != WidgetLook::Pressed) {
        Color top{1, 1, 1, 0.10f};
        dl.AddRectFilled(b.min, b.at(1, 0.5f), tinted(top, tint), round,
                         ImDrawFlags_RoundCornersTop);
    }
    dl.AddRect(b.min, b.max, tinted(rim, tint), round, 0, std::max(1.5f, b.side() * 0.03f));
}

// A round on-screen control with a symbol drawn by `symbol` in white.
template <class Symbol> void roundControl(ImDrawList& dl, const Box& b, Color tint, Symbol symbol) {
    ImVec2 c = b.centre();
    // 0.48 rather than 0.5 leaves room for the rim, half of which lies outside the radius: a side
    // of 100 gives r 48 and a rim of 2.88, ending at 49.44.
    float r = b.side() * 0.48f;
    dl.AddCircleFilled(c, r, tinted({0.08f, 0.10f, 0.14f, 0.55f}, tint), 40);
    dl.AddCircle(c, r, tinted({1, 1, 1, 0.9f}, tint), 40, std::max(2.0f, r * 0.06f));
    symbol(c, r, tinted({1, 1, 1, 1}, tint));
}

void arrow(ImDrawList& dl, ImVec2 c, float r, ImU32 col, float dx, float dy) {
    // A triangle pointing along (dx, dy).
    float s = r * 0.5f;
    ImVec2 tip{c.x + dx * s, c.y + dy * s};
    // (-dy, dx) is the direction turned by a quarter, which spreads the two base corners. Pointing
    // right with r 40, s is 20: the tip lies 20 to the right, the base 12 to the left and 16 above
    // and below.
    ImVec2 a{c.x - dx * s * 0.6f - dy * s * 0.8f, c.y - dy * s * 0.6f + dx * s * 0.8f};
    ImVec2 b{c.x - dx * s * 0.6f + dy * s * 0.8f, c.y - dy * s * 0.6f - dx * s * 0.8f};
    dl.AddTriangleFilled(tip, a, b, col);
}

void chevron(ImDrawList& dl, ImVec2 c, float r, ImU32 col, float dx, float dy) {
    float s = r * 0.35f;
    ImVec2 tip{c.x + dx * s, c.y + dy * s};
    // The same turn as in arrow(), but with equal steps back and sideways, so the arms meet at a
    // right angle: pointing right with r 40, they run from 14 left and 14 above or below to a tip
    // 14 to the right.
    ImVec2 a{c.x - dx * s - dy * s, c.y - dy * s + dx * s};
    ImVec2 b{c.x - dx * s + dy * s, c.y - dy * s - dx * s};
    ImVec2 pts[3] = {a, tip, b};
    dl.AddPolyline(pts, 3, col, 0, r * 0.14f);
}

void padlock(ImDrawList& dl, const Box& b, Color tint) {
    dl.AddRectFilled(b.min, b.max, tinted({0, 0, 0, 0.55f}, tint),
                     std::min(12.0f, b.side() * 0.2f));
    ImVec2 c = b.centre();
    float s = b.side() * 0.22f;
    ImU32 gold = tinted({1.0f, 0.80f, 0.25f, 1}, tint);
    // With y pointing down, the angles from pi to 2 pi run over the top, which makes the bow of
    // the lock.
    dl.PathArcTo({c.x, c.y - s * 0.1f}, s * 0.62f, kPi, 2 * kPi, 16);
    dl.PathStroke(gold, 0, s * 0.22f);
    // The two legs carry the bow down to 0.2 s below the centre, while the body starts at 0.15 s,
    // so they overlap and no gap shows.
    dl.AddLine({c.x - s * 0.62f, c.y - s * 0.1f}, {c.x - s * 0.62f, c.y + s * 0.2f}, gold,
               s * 0.22f);
    dl.AddLine({c.x + s * 0.62f, c.y - s * 0.1f}, {c.x + s * 0.62f, c.y + s * 0.2f}, gold,
               s * 0.22f);
    dl.AddRectFilled({c.x - s, c.y + s * 0.15f}, {c.x + s, c.y + s * 1.35f}, gold, s * 0.15f);
    dl.AddCircleFilled({c.x, c.y + s * 0.7f}, s * 0.18f, tinted({0.25f, 0.18f, 0.05f, 1}, tint));
}

void steeringWheel(ImDrawList& dl, const Box& b, Color tint) {
    ImVec2 c = b.centre();
    float r = b.side() * 0.45f;
    ImU32 col = tinted({0.12f, 0.12f, 0.14f, 0.85f}, tint);
    dl.AddCircle(c, r, col, 48, r * 0.16f);
    dl.AddCircleFilled(c, r * 0.18f, col, 24);
    // Measured with y down, these angles put one spoke straight down and the other two slanting up
    // to the left and right.
    for (float a : {kPi * 0.5f, kPi * 1.17f, kPi * 1.83f})
        dl.AddLine(c, {c.x + std::cos(a) * r, c.y + std::sin(a) * r}, col, r * 0.12f);
}

// The full-screen backdrop of the menu's panels: dark bands at the top and the bottom, the
// middle left clear for the showroom behind.
void panelBackdrop(ImDrawList& dl, const Box& b, Color tint) {
    ImU32 dark = tinted({0.02f, 0.04f, 0.08f, 0.75f}, tint);
    // The same colour as `dark` with zero alpha, so the gradient changes in opacity alone and does
    // not shift in hue.
    ImU32 clear = tinted({0.02f, 0.04f, 0.08f, 0.0f}, tint);
    // `top` is the lower right corner of the upper band and `bottom` the upper left corner of the
    // lower one, as each rectangle needs its two opposite corners.
    ImVec2 top = b.at(1, 0.22f), bottom = b.at(0, 0.75f);
    // The four colours go clockwise from the upper left corner: the upper band is dark at the
    // screen's edge and fades downwards, and the lower band is the reverse.
    dl.AddRectFilledMultiColor(b.min, top, dark, dark, clear, clear);
    dl.AddRectFilledMultiColor(bottom, b.max, clear, clear, dark, dark);
}

void loadingCover(ImDrawList& dl, const Box& b, Color tint) {
    dl.AddRectFilled(b.min, b.max, tinted({0.03f, 0.05f, 0.09f, 1}, tint));
    // Road stripes along the bottom.
    float y = b.min.y + b.h() * 0.86f, len = b.w() / 12;
    // A stripe is a twelfth of the width with a gap as long. Starting half a stripe in gives six,
    // the last ending half a stripe before the right edge.
    for (float x = b.min.x + len / 2; x < b.max.x; x += len * 2)
        dl.AddRectFilled({x, y}, {x + len, y + b.h() * 0.02f},
                         tinted({0.95f, 0.8f, 0.2f, 1}, tint));
}

void priceTag(ImDrawList& dl, const Box& b, Color tint) {
    float round = b.h() * 0.25f;
    dl.AddRectFilled(b.min, b.max, tinted({0.98f, 0.78f, 0.18f, 0.95f}, tint), round);
    dl.AddRect(b.min, b.max, tinted({0.45f, 0.30f, 0.02f, 1}, tint), round, 0, 3);
    dl.AddCircleFilled(b.at(0.08f, 0.5f), b.h() * 0.09f, tinted({0.3f, 0.2f, 0.02f, 1}, tint));
}

// A crosshair: four strokes round a gap and a dot, each over a dark one so it reads on any
// ground.
void crosshair(ImDrawList& dl, const Box& b, Color tint) {
    ImVec2 c = b.centre();
    // For a side of 40, r is 20, the strokes start 6 from the centre and are 2.5 wide, as 2.4
    // would fall below the minimum.
    float r = b.side() * 0.5f, gap = r * 0.3f, w = std::max(2.5f, r * 0.12f);
    // The shade follows the tint's alpha but not its colour, so it stays black under a coloured
    // crosshair.
    ImU32 shade = rgba(0, 0, 0, 0.6f * tint.a), ink = tinted({1, 1, 1, 1}, tint);
    // The whole dark layer goes down before the light one; shading stroke by stroke would let a
    // later shade cover an earlier stroke.
    for (int pass = 0; pass < 2; ++pass) {
        ImU32 col = pass ? ink : shade;
        float t = pass ? w : w + 2;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            dl.AddLine({c.x + float(dx) * gap, c.y + float(dy) * gap},
                       {c.x + float(dx) * r, c.y + float(dy) * r}, col, t);
        dl.AddCircleFilled(c, pass ? w * 0.6f : w * 0.6f + 1, col, 12);
    }
}

// A scope's lens: a dark rim, fine cross hairs with heavy posts towards the rim, a red dot.
void scope(ImDrawList& dl, const Box& b, Color tint) {
    ImVec2 c = b.centre();
    float r = b.side() * 0.5f;
    ImU32 ink = tinted({0, 0, 0, 0.9f}, tint);
    dl.AddLine({c.x - r, c.y}, {c.x + r, c.y}, ink, 2);
    dl.AddLine({c.x, c.y - r}, {c.x, c.y + r}, ink, 2);
    // The posts cover the outer 45 percent of each hair, leaving the thin lines alone around the
    // centre.
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        dl.AddLine({c.x + float(dx) * r * 0.55f, c.y + float(dy) * r * 0.55f},
                   {c.x + float(dx) * r, c.y + float(dy) * r}, ink, r * 0.035f);
    // The stroke is centred on its radius, so this ring covers 0.97 r to r and stays inside the
    // rectangle.
    dl.AddCircle(c, r * 0.985f, ink, 96, r * 0.03f);
    dl.AddCircleFilled(c, std::max(2.0f, r * 0.012f), tinted({0.9f, 0.1f, 0.1f, 1}, tint), 12);
}

void barFrame(ImDrawList& dl, const Box& b, Color tint) {
    float round = b.h() * 0.35f;
    // The tint is the fill colour itself here, while the rim stays white and follows the tint's
    // alpha alone.
    dl.AddRectFilled(b.min, b.max, rgba(tint.r, tint.g, tint.b, tint.a), round);
    dl.AddRect(b.min, b.max, rgba(1, 1, 1, 0.55f * tint.a), round, 0, 2);
}

// Whether a sprite is round, so a mask made of it cuts a circle.
bool roundSprite(std::string_view s) {
    return s == "scope" || s == "StickBackground" || s == "StickKnob";
}

// ImGui calls this when it renders the list, after paint() has returned. The state travels inside
// the pointer value, so there is no object that must live until then.
void stencilCallback(const ImDrawList*, const ImDrawCmd* cmd) {
    WidgetStencil::unpack(std::uintptr_t(cmd->UserCallbackData)).apply();
}

// Sprites that are a round control with a symbol or a word.
struct ControlSprite {
    std::string_view name;
    float dx, dy;          ///< an arrow's direction (y down); 0, 0: none
    bool chevron;          ///< a chevron instead of a filled arrow
    std::string_view word; ///< written when there is no arrow
};
// paintItem() looks these up by exact name. A direction wins over a word, so an entry fills in one
// or the other.
constexpr ControlSprite kControls[] = {
    {"Left", -1, 0, false, ""},         {"Right", 1, 0, false, ""},
    {"Forward", 0, -1, false, ""},      {"Back", 0, 1, false, ""},
    {"Jump", 0, -1, true, ""},          {"Crouch", 0, 1, true, ""},
    {"NextWeapon", 1, 0, true, ""},     {"PreviousWeapon", -1, 0, true, ""},
    {"Brake", 0, 0, false, "BRAKE"},    {"Run", 0, 0, false, "RUN"},
    {"Shot", 0, 0, false, "FIRE"},      {"Aim", 0, 0, false, "AIM"},
    {"Roll", 0, 0, false, "ROLL"},      {"Reload", 0, 0, false, "RELOAD"},
    {"Pickup", 0, 0, false, "PICK UP"}, {"EnterVehicle", 0, 0, false, "ENTER"},
};

} // namespace

void WidgetPainter::start(const DesktopContext&) {
    loadFonts();
    // Asked once and kept: without stencil bits setStencil() does nothing, and masked pictures are
    // drawn whole.
    stencilBits_ = WidgetStencil::available();
    if (!stencilBits_)
        Log::error("widgets: the window has no stencil buffer; masks do not cut their pictures");
    // The backend made the atlas's texture at its first frame: make it again with the fonts.
    if (ImGui::GetIO().Fonts->TexID) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
}

// Leaves fonts_ either complete, in step with kFontSizes, or empty. fontFor() relies on that,
// because it uses the same index for both.
bool WidgetPainter::loadFonts() {
    fonts_.clear();
    std::error_code ec;
    // The error-code form does not throw, so a path that cannot be examined counts as a missing
    // file.
    if (!std::filesystem::is_regular_file(fontFile_, ec)) {
        Log::error("widgets: font file " + fontFile_ +
                   " not found (package fonts-dejavu-core); labels use the built-in font");
        return false;
    }
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // ImGui's own font stays the default for its windows.
    if (atlas.Fonts.empty()) atlas.AddFontDefault();
    for (float size : kFontSizes) {
        ImFont* f = atlas.AddFontFromFileTTF(fontFile_.c_str(), size);
        if (!f) {
            Log::error("widgets: font file " + fontFile_ +
                       " cannot be read; labels use the built-in font");
            // Drops the sizes already added, so that labels do not draw on half a set.
            fonts_.clear();
            return false;
        }
        fonts_.push_back(f);
    }
    return atlas.Build();
}

ImFont* WidgetPainter::fontFor(float pixels) const {
    // Without fonts of its own it falls back to ImGui's current font, and gives null when the
    // atlas holds none at all.
    if (fonts_.empty()) return ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetFont();
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (kFontSizes[i] >= pixels * 0.9f) return fonts_[i];
    return fonts_.back();
}

// Remembers the caption worked out for a name, so captionOf() runs once per name and later frames
// just search the list.
std::string_view WidgetPainter::caption(std::string_view name) {
    for (auto& [n, c] : captions_)
        if (n == name) return c;
    captions_.emplace_back(std::string(name), WidgetDrawList::captionOf(name));
    return captions_.back().second;
}

void WidgetPainter::beginFrame(Engine& e) {
    if (e.servers().render) focus_.update(e, e.servers().render->screenSize());
}

void WidgetPainter::draw(Engine& e) {
    // The background draw list lies under ImGui's windows, so those cover the widgets.
    Vec3 screen = RenderServer::current().screenSize();
    paint(e, *ImGui::GetBackgroundDrawList(), screen, Input::mousePosition(),
          Input::getKey("Mouse0"));
}

void WidgetPainter::paint(const Engine& engine, ImDrawList& dl, Vec3 screen, Vec3 mouse,
                          bool mouseDown) {
    list_.build(engine, screen);
    // The topmost widget under the mouse that takes presses, as the pointer picks it.
    hovered_ = nullptr;
    const auto& items = list_.items();
    // Items are painted in list order, so the search runs backwards to meet the topmost first.
    // Items with another look, such as Disabled, are passed over and do not block the ones below.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if ((it->look == WidgetLook::Normal || it->look == WidgetLook::Pressed) &&
            it->rect.contains(mouse)) {
            hovered_ = it->source;
            break;
        }
    mouseDown_ = mouseDown;
    // The mouse moved onto a button: the focus follows it, so keys go on from there.
    if (hovered_ && (mouse.x != lastMouse_.x || mouse.y != lastMouse_.y)) focus_.focus(*hovered_);
    // Kept for the next frame's comparison: a mouse at rest does not pull the focus back from
    // where the keys moved it.
    lastMouse_ = mouse;
    const SceneObject* focused = focus_.focused();
    // The remembered state starts from the default each frame, matching a draw list on which no
    // stencil change has been queued yet.
    stencil_ = {};
    // Label slots are handed out again from the first, which is how a label finds its layout from
    // the frame before.
    labelCount_ = 0;
    for (const WidgetItem& it : items) {
        if (it.kind == WidgetItem::Kind::MaskEnd) {
            setStencil(dl, {});
            continue;
        }
        if (it.writesMask) {
            // The mask's shape goes in the stencil only, then its picture is drawn as any.
            Box b = boxOf(it.rect);
            setStencil(dl,
                       {.enabled = true, .ref = 1, .write = true, .colour = false, .clear = true});
            if (roundSprite(it.sprite))
                dl.AddCircleFilled(b.centre(), b.side() * 0.5f, rgba(1, 1, 1, 1), 64);
            else
                dl.AddRectFilled(b.min, b.max, rgba(1, 1, 1, 1));
            // Back to normal drawing before the mask's own picture, which would otherwise go into
            // the stencil as well and not show.
            setStencil(dl, {});
            if (it.showsPicture) paintItem(dl, it, it.look);
            continue;
        }
        // The stencil test applies to pictures; labels, captions and tracks are drawn without it.
        // The state is set for each item, so one picture's test does not carry over to the next.
        if (it.kind == WidgetItem::Kind::Picture && it.material.testsStencil())
            setStencil(dl, {.enabled = true,
                            .compare = it.material.stencilComp,
                            .ref = it.material.stencilRef});
        else
            setStencil(dl, {});
        WidgetLook look = it.look;
        // Hover and press replace the Normal look alone, so Disabled stays as it is. Comparing the
        // source makes several items of one widget change together, such as a button's face and
        // its caption.
        if (look == WidgetLook::Normal && it.source == hovered_)
            look = mouseDown_ ? WidgetLook::Pressed : WidgetLook::Hover;
        paintItem(dl, it, look);
        // Restricted to the picture, since a caption with the same source would draw a second
        // ring. The ring lies 5 pixels outside the widget and is 4 wide, leaving a gap of 3.
        if (focused && it.source == focused && it.kind == WidgetItem::Kind::Picture) {
            Box b = boxOf(it.rect);
            float round = std::min(12.0f, b.side() * 0.2f) + 4;
            dl.AddRect({b.min.x - 5, b.min.y - 5}, {b.max.x + 5, b.max.y + 5},
                       rgba(1, 0.84f, 0.1f, 1), round, 0, 4);
        }
    }
    // Whatever is added to this list later must find the default state.
    setStencil(dl, {});
}

void WidgetPainter::setStencil(ImDrawList& dl, const WidgetStencil& s) {
    // Skips a change that would change nothing, as each callback splits the draw commands. This
    // holds as long as stencil_ is changed together with the queue, so stencil changes belong here
    // and not in direct callbacks.
    if (!stencilBits_ || s == stencil_) return;
    stencil_ = s;
    dl.AddCallback(stencilCallback, reinterpret_cast<void*>(s.pack()));
}

void WidgetPainter::paintItem(ImDrawList& dl, const WidgetItem& it, WidgetLook look) {
    Box b = boxOf(it.rect);
    // An empty or inverted rectangle has nothing to show, and the sizes below are derived from it.
    if (b.w() <= 0 || b.h() <= 0) return;
    switch (it.kind) {
    case WidgetItem::Kind::Label:
        paintLabel(dl, it.rect, it.pixelSize, rgba(it.color.r, it.color.g, it.color.b, it.color.a),
                   it.text);
        return;
    case WidgetItem::Kind::Caption: {
        float grey = look == WidgetLook::Disabled ? 0.65f : 1.0f;
        std::string_view text = caption(it.text);
        // A word wider than the button is written smaller rather than broken.
        float size = it.pixelSize, widest = 0;
        // With no font, `widest` stays 0 and the size is left alone; paintLabel() then draws
        // nothing.
        if (ImFont* f = fontFor(size)) {
            for (size_t at = 0; at < text.size();) {
                // After the last word find() gives npos, which min() turns into the end of the
                // text; `at` then passes the end and stops the loop.
                size_t sp = std::min(text.find(' ', at), text.size());
                widest = std::max(
                    widest,
                    f->CalcTextSizeA(size, FLT_MAX, 0, text.data() + at, text.data() + sp).x);
                at = sp + 1;
            }
        }
        // Shrinks so that the longest word fills 90 percent of the width: on a button 100 wide, a
        // word of 120 at size 24 is brought to 90 at size 18.
        if (widest > it.rect.width * 0.9f) size *= it.rect.width * 0.9f / widest;
        paintLabel(dl, it.rect, std::max(size, 10.0f), rgba(grey, grey, grey, 1), text);
        return;
    }
    case WidgetItem::Kind::Track: {
        float h = std::max(4.0f, b.h() * 0.3f);
        float y = b.centre().y;
        bool off = look == WidgetLook::Disabled;
        dl.AddRectFilled({b.min.x, y - h / 2}, {b.max.x, y + h / 2}, rgba(0.05f, 0.07f, 0.1f, 0.8f),
                         h / 2);
        // `fill` places the knob's centre, so at 0 and 1 half of the knob reaches past the end of
        // the bar.
        float x = b.min.x + b.w() * it.fill;
        dl.AddRectFilled({b.min.x, y - h / 2}, {x, y + h / 2},
                         off ? rgba(0.4f, 0.4f, 0.42f, 0.8f) : rgba(0.25f, 0.6f, 1.0f, 1), h / 2);
        // The knob is sized from the widget's height, but its radius is not less than the bar's
        // thickness: a height of 40 gives a bar of 12 and a radius of 22.
        float r = std::max(h, b.h() * 0.55f);
        bool lit = look == WidgetLook::Hover || look == WidgetLook::Pressed;
        dl.AddCircleFilled({x, y}, r, lit ? rgba(1, 0.9f, 0.5f, 1) : rgba(0.95f, 0.95f, 0.97f, 1),
                           24);
        dl.AddCircle({x, y}, r, rgba(0.1f, 0.2f, 0.35f, 1), 24, 2);
        return;
    }
    case WidgetItem::Kind::MaskEnd:
        return;
    case WidgetItem::Kind::Picture:
        break;
    }
    // A filled image shows its part from the left.
    bool clipped = it.fill < 1;
    // The shape is still drawn at full size and merely cut, so a fill of 0.25 on a width of 200
    // shows its left 50 pixels unsqueezed. The last argument keeps an outer clip in force as well.
    if (clipped) dl.PushClipRect(b.min, {b.min.x + b.w() * it.fill, b.max.y}, true);
    const std::string_view s = it.sprite;
    const Color tint = it.color;
    if (s.empty()) {
        dl.AddRectFilled(b.min, b.max, rgba(tint.r, tint.g, tint.b, tint.a));
    } else if (s == "button") {
        buttonFace(dl, b, look, tint);
    } else if (s == "touch_area") {
        // An outline alone, in a fixed faint white; the widget's tint is not used.
        dl.AddRect(b.min, b.max, rgba(1, 1, 1, 0.25f), 8, 0, 2);
    } else if (s == "lock") {
        padlock(dl, b, tint);
    } else if (s == "panel_background") {
        panelBackdrop(dl, b, tint);
    } else if (s == "loading_cover") {
        loadingCover(dl, b, tint);
    } else if (s == "price_tag") {
        priceTag(dl, b, tint);
    } else if (s == "steering_wheel") {
        steeringWheel(dl, b, tint);
    } else if (s == "crosshair") {
        crosshair(dl, b, tint);
    } else if (s == "scope") {
        scope(dl, b, tint);
    } else if (s == "bar_frame") {
        barFrame(dl, b, tint);
    } else if (s == "StickBackground") {
        float r = b.side() * 0.48f;
        dl.AddCircleFilled(b.centre(), r, tinted({0.1f, 0.12f, 0.16f, 0.5f}, tint), 48);
        dl.AddCircle(b.centre(), r, tinted({1, 1, 1, 0.8f}, tint), 48, std::max(2.0f, r * 0.05f));
    } else if (s == "StickKnob") {
        dl.AddCircleFilled(b.centre(), b.side() * 0.48f, tinted({0.9f, 0.92f, 0.95f, 0.9f}, tint),
                           32);
    } else {
        const ControlSprite* c = nullptr;
        for (const ControlSprite& k : kControls)
            if (k.name == s) c = &k;
        if (!c) {
            // A sprite without a look of its own: its rectangle in its colour.
            dl.AddRectFilled(b.min, b.max, rgba(tint.r, tint.g, tint.b, tint.a * 0.6f), 6);
        } else {
            Color t = tint;
            // A pressed control becomes more opaque, up to 1: an alpha of 0.5 turns into 0.9.
            if (look == WidgetLook::Pressed) t.a = std::min(1.0f, t.a * 1.8f);
            roundControl(dl, b, t, [&](ImVec2 centre, float r, ImU32 col) {
                if (c->dx == 0 && c->dy == 0) {
                    ImFont* f = fontFor(r * 0.5f);
                    // Words of more than five characters, RELOAD and PICK UP, are written smaller
                    // to fit the circle; BRAKE and ENTER just keep the larger size.
                    float size = r * (c->word.size() > 5 ? 0.34f : 0.48f);
                    ImVec2 ts = f->CalcTextSizeA(size, FLT_MAX, 0, c->word.data(),
                                                 c->word.data() + c->word.size());
                    dl.AddText(f, size, {centre.x - ts.x / 2, centre.y - ts.y / 2}, col,
                               c->word.data(), c->word.data() + c->word.size());
                } else if (c->chevron) {
                    chevron(dl, centre, r, col, c->dx, c->dy);
                } else {
                    arrow(dl, centre, r, col, c->dx, c->dy);
                }
            });
        }
    }
    // Matches the push above. A new sprite branch must not return early, or the clip would stay on
    // for the items after it.
    if (clipped) dl.PopClipRect();
}

// Lines wrapped to the rectangle's width, each centred, the block centred in the rectangle;
// a light text gets a dark shadow so it reads over the world. The n-th label of a frame keeps
// its lines from the last frame while its text, size and width stay the same.
void WidgetPainter::paintLabel(ImDrawList& dl, const ScreenRect& r, float size, unsigned colour,
                               std::string_view text) {
    ImFont* font = fontFor(size);
    if (!font || text.empty() || size <= 0) return;
    size = std::max(size, kSmallestText);
    // At least one text height wide, so a very narrow rectangle still gives the wrapping something
    // to work with.
    const float wrap = std::max(r.width, size);
    // The cache grows to the largest number of labels a frame has needed; after that the slots are
    // reused.
    if (labelCount_ == labels_.size()) labels_.emplace_back();
    LabelLayout& l = labels_[labelCount_++];
    // Position and colour are left out of the test because the stored lines do not depend on them,
    // so a label that moves or fades keeps its layout. A label that lands in another slot is
    // simply laid out again.
    if (l.font != font || l.size != size || l.wrap != wrap || l.text != text)
        layOut(l, font, size, wrap, text);
    // Taken after layOut(), which rewrites the text these line offsets refer to.
    const char* const base = l.text.data();
    // Three lines of 20 in a height of 100 start 20 down. A block taller than the rectangle starts
    // above it and sticks out evenly at both ends.
    float y = r.y + (r.height - float(l.lines.size()) * size) / 2;
    unsigned alpha = colour >> 24;
    // Weighted brightness from 0 to 255: white gives 255 and gets a shadow, pure red about 76 and
    // does not.
    float luma = float(colour & 0xff) * 0.3f + float((colour >> 8) & 0xff) * 0.59f +
                 float((colour >> 16) & 0xff) * 0.11f;
    bool shadow = luma > 128 && alpha > 0;
    // Black at three fifths of the text's alpha, 153 for an opaque text, so the shadow fades along
    // with it.
    ImU32 shade = (ImU32(alpha) * 3 / 5) << 24;
    float off = std::max(1.0f, size / 18);
    for (const LabelLine& line : l.lines) {
        const char* s = base + line.begin;
        const char* e = base + line.end;
        // Rounded down to whole pixels, which keeps the glyphs from blurring between two.
        ImVec2 p{std::floor(r.x + (r.width - line.width) / 2), std::floor(y)};
        if (shadow) dl.AddText(font, size, {p.x + off, p.y + off}, shade, s, e);
        dl.AddText(font, size, p, colour, s, e);
        y += size;
    }
}

void WidgetPainter::layOut(LabelLayout& l, ImFont* font, float size, float wrap,
                           std::string_view text) {
    l.font = font;
    l.size = size;
    l.wrap = wrap;
    // The text is copied because the next frame compares against it, when the caller's view may be
    // gone. Font, size and wrap are stored for the same comparison.
    l.text.assign(text);
    l.lines.clear();
    // The wrapping function wants a factor, not a size: a 24 pixel font drawn at 18 gives 0.75.
    const float scale = size / font->FontSize;
    const char* const begin = l.text.data();
    const char* const end = begin + l.text.size();
    auto line = [&](const char* s, const char* e) {
        // Lines are kept as offsets into l.text rather than pointers, with their width measured
        // once for centring.
        l.lines.push_back({uint32_t(s - begin), uint32_t(e - begin),
                           font->CalcTextSizeA(size, FLT_MAX, 0, s, e).x});
    };
    const char* s = begin;
    while (s < end) {
        const char* para = s;
        while (para < end && *para != '\n')
            ++para;
        while (s < para) {
            const char* brk = font->CalcWordWrapPositionA(scale, s, para, wrap);
            // Forces at least one byte of progress; if not even one character fitted, the loop
            // would otherwise not end.
            if (brk <= s) brk = s + 1;
            const char* e = brk;
            // Spaces at the break are cut off, since they would count in the width and push the
            // centred line to the left.
            while (e > s && e[-1] == ' ')
                --e;
            line(s, e);
            s = brk;
            // Spaces after the break are skipped too, so the next line starts with a word.
            while (s < para && *s == ' ')
                ++s;
        }
        if (para < end) {
            // Adds an empty line for a blank paragraph. The look at the character before is needed
            // because `s` also equals `para` after ordinary text: "a\n\nb" gives three lines, and
            // "a\n" just one.
            if (s == para && (para == begin || para[-1] == '\n')) line(para, para);
            s = para + 1;
        }
    }
}

} // namespace lh
