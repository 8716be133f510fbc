/*
 * Flattens the scene's canvases into one list of draw items, ordered so that a painter can go
 * through it front to back of the list. build() collects and sorts the canvases, then one Walk
 * goes depth first through each: an object adds its picture, then its slider track, then its label
 * or caption, and only then its children, which therefore paint over it. Rectangles pass down to
 * children that have none. The mask depth is shared by the whole walk and is back at zero when a
 * mask's subtree ends.
 */
#include "platform/ui/WidgetDrawList.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasSpace.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetRect.h"

namespace lh {

namespace {

// Looks only at the component's own enabled flag; visit() has already turned away inactive
// objects, and hasOwnText() checks its children itself.
template <class T> const T* running(const SceneObject& o) {
    const T* c = o.getComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// One enabled component with a pointer hook is enough; whether it is interactable is left to
// lookOf(), so a disabled button still gets drawn.
bool takesPointer(const SceneObject& o) {
    for (auto& c : o.components())
        if ((c->type().hooks & HookPointer) && c->enabled()) return true;
    return false;
}

// A running Text counts even when its string is empty, so a button with a blank label gets no
// caption in its place. Children with their own rectangle are not searched, since their text
// belongs to another place.
bool hasOwnText(const SceneObject& o) {
    if (running<Text>(o)) return true;
    // A child without a rectangle of its own is drawn on this one.
    for (const SceneObject* ch : o.children())
        if (ch->activeSelf() && !ch->getComponent<WidgetRect>() && hasOwnText(*ch)) return true;
    return false;
}

// Holds references to the caller's list and press test, so it must not outlive the build() call
// that makes it. maskDepth is only 0 or 1, because a mask met inside another does not raise it.
struct Walk {
    std::vector<WidgetItem>& out;
    Vec3 screen;
    const WidgetDrawList::PressedTest& pressed;
    int maskDepth = 0;

    // Disabled is decided first, so a widget that is held but not interactable does not look
    // pressed. The press test may be empty and is checked before the call, as calling an empty
    // std::function throws.
    WidgetLook lookOf(const SceneObject& o) const {
        if (const Button* b = running<Button>(o); b && !b->interactable)
            return WidgetLook::Disabled;
        if (const Slider* s = running<Slider>(o); s && !s->interactable)
            return WidgetLook::Disabled;
        if (!takesPointer(o)) return WidgetLook::Plain;
        return pressed && pressed(o) ? WidgetLook::Pressed : WidgetLook::Normal;
    }

    void visit(const SceneObject& o, const ScreenRect& inherited, WidgetLook inheritedLook) {
        if (!o.activeInHierarchy()) return;
        ScreenRect rect = inherited;
        WidgetLook look = inheritedLook;
        bool own = false;
        if (o.getComponent<WidgetRect>()) {
            // Falls back to the inherited rectangle when the server finds none.
            if (auto r = WidgetServer::screenRect(o, screen)) rect = *r;
            look = lookOf(o);
            own = true;
        }
        const Image* image = running<Image>(o);
        const Slider* slider = running<Slider>(o);
        const Text* text = running<Text>(o);
        bool masks = false;
        if (image) {
            WidgetItem it;
            it.rect = rect;
            it.color = image->color;
            it.fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            it.sprite = image->sprite;
            // A bare image that takes presses is drawn as a button.
            it.look = own ? look : WidgetLook::Plain;
            // Needs a rectangle of its own: a bare image on a child without one would otherwise
            // draw a second button over its parent's.
            if (it.sprite.empty() && own && look != WidgetLook::Plain) it.sprite = "button";
            // Asked before this object raises the depth, so the material reflects the masks above
            // it and not its own.
            it.material = image->materialForRendering(maskDepth);
            if (const Mask* m = running<Mask>(o); m && maskDepth == 0) {
                it.writesMask = masks = true;
                it.showsPicture = m->showMaskGraphic;
                // The default material compares as Always, so the shape is written without being
                // tested against the stencil.
                it.material = {};
            }
            it.source = &o;
            out.push_back(it);
        } else if (own && look != WidgetLook::Plain && !slider) {
            // A bare button still looks like one; a bare area that takes presses (a touch
            // area) is only outlined.
            WidgetItem it;
            it.rect = rect;
            it.sprite = running<Button>(o) ? "button" : "touch_area";
            it.look = look;
            it.source = &o;
            out.push_back(it);
        }
        if (slider) {
            WidgetItem it;
            it.kind = WidgetItem::Kind::Track;
            it.rect = rect;
            float span = slider->maxValue - slider->minValue;
            // Ends 10 and 30 with value 15 give 0.25. Equal ends would divide by zero, so they
            // show an empty track.
            it.fill = span != 0 ? std::clamp((slider->value - slider->minValue) / span, 0.0f, 1.0f)
                                : 0.0f;
            it.look = slider->interactable
                          ? (pressed && pressed(o) ? WidgetLook::Pressed : WidgetLook::Normal)
                          : WidgetLook::Disabled;
            it.source = &o;
            out.push_back(it);
        }
        float scale = 1;
        if (const Canvas* c = o.getComponentInParent<Canvas>())
            scale = canvas_space::scale(*c, screen);
        if (text && !text->text.empty()) {
            WidgetItem it;
            it.kind = WidgetItem::Kind::Label;
            it.rect = rect;
            it.color = text->color;
            // A size of zero or less counts as 1 before scaling, so the label's height stays
            // positive for a positive scale.
            it.pixelSize = float(std::max(text->fontSize, 1)) * scale;
            it.text = text->text;
            it.source = &o;
            out.push_back(it);
        } else if (own && look != WidgetLook::Plain && !slider && !hasOwnText(o) &&
                   // A picture of its own (an arrow, a stick) says what it is.
                   (image ? image->sprite.empty() || image->sprite == "button"
                          : running<Button>(o) != nullptr)) {
            WidgetItem it;
            it.kind = WidgetItem::Kind::Caption;
            it.rect = rect;
            // The rectangle is already in screen pixels, so only the 28 is scaled: at scale 1 a
            // widget 40 high gets min(28, 20) = 20.
            it.pixelSize = std::min(28.0f * scale, rect.height * 0.5f);
            // The raw object name goes in here; captionOf() is what turns such a name into words.
            it.text = o.name;
            it.look = look;
            it.source = &o;
            out.push_back(it);
        }
        // Raised only after the object's own items are out, so its label or caption is not counted
        // as inside its mask.
        if (masks) ++maskDepth;
        for (const SceneObject* ch : o.children())
            visit(*ch, rect, look);
        if (masks) {
            // Lowered after the whole subtree, which keeps the MaskEnd item behind every picture
            // the mask applies to and lets a later sibling start a mask of its own.
            --maskDepth;
            WidgetItem end;
            end.kind = WidgetItem::Kind::MaskEnd;
            end.source = &o;
            out.push_back(end);
        }
    }
};

// A disabled canvas does not end the search, so an enabled one below it is still found and listed
// by itself.
void findCanvases(const SceneObject& o, std::vector<std::pair<int, const SceneObject*>>& out) {
    if (!o.activeInHierarchy()) return;
    if (const Canvas* c = running<Canvas>(o)) {
        out.emplace_back(c->sortingOrder, &o);
        return; // a canvas inside it is drawn with it
    }
    for (const SceneObject* ch : o.children())
        findCanvases(*ch, out);
}

} // namespace

void canvasesInDrawOrder(const Engine& engine,
                         std::vector<std::pair<int, const SceneObject*>>& out) {
    // Clearing keeps the vector's capacity, so a caller that passes the same one each frame seldom
    // allocates.
    out.clear();
    for (const SceneObject* r : engine.roots())
        findCanvases(*r, out);
    // An insertion sort keeps tree order among equals without the buffer a stable sort takes
    // (there are a few canvases).
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j - 1].first > out[j].first; --j)
            std::swap(out[j - 1], out[j]);
}

// The items hold string views and object pointers into the scene, and each call replaces the
// previous list. Every canvas starts from the full screen as the rectangle to inherit.
void WidgetDrawList::build(const Engine& engine, Vec3 screen, const PressedTest& pressed) {
    items_.clear();
    canvasesInDrawOrder(engine, canvases_);
    Walk walk{items_, screen, pressed};
    for (auto& [order, canvas] : canvases_)
        walk.visit(*canvas, ScreenRect{0, 0, screen.x, screen.y}, WidgetLook::Plain);
}

// Splits only where a capital follows a lower-case letter, so "HUDMenu" stays whole and
// "Level2Button" keeps its ending, as no blank comes before "Button".
std::string WidgetDrawList::captionOf(std::string_view name) {
    std::string words;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '_' || c == ' ') {
            // Leading separators are dropped and runs of them become one blank.
            if (!words.empty() && words.back() != ' ') words += ' ';
            continue;
        }
        bool upper = std::isupper(static_cast<unsigned char>(c));
        bool afterLower = i > 0 && std::islower(static_cast<unsigned char>(name[i - 1]));
        if (upper && afterLower && !words.empty() && words.back() != ' ') words += ' ';
        words += c;
    }
    // Trailing blanks must go before the suffix test: "Play_Button_" becomes "Play Button" and
    // then "Play".
    while (!words.empty() && words.back() == ' ')
        words.pop_back();
    constexpr std::string_view kSuffix = " Button";
    // The suffix includes its blank, so a widget named just "Button" keeps its name instead of
    // ending up with an empty caption.
    if (words.size() > kSuffix.size() && words.ends_with(kSuffix))
        words.resize(words.size() - kSuffix.size());
    return words;
}

} // namespace lh
