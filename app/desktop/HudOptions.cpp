/*
 * Applies two player settings to the running scene: it switches the objects that carry the
 * counters and scalers on or off, and draws the 3D view at the resolution asked for. update()
 * gathers the objects anew when the scene's first root changes and otherwise acts on differences.
 */
#include "app/desktop/HudOptions.h"

#include <algorithm>

#include "app/desktop/UserSettings.h"
#include "input_hud/FPSCounter.h"
#include "input_hud/PixelQualityScale.h"
#include "platform/core/Engine.h"
#include "platform/render/gl/GlRender.h"
#include "platform/services/Screen.h"

namespace lh {

namespace {

// Switches the objects as it gathers them, so a new scene matches the setting at once.
template <class T> void find(Engine& e, std::vector<Ref<SceneObject>>& out, bool on) {
    out.clear();
    for (T* c : e.findObjectsOfType<T>(true)) {
        out.emplace_back(&c->object());
        c->object().setActive(on);
    }
}

void show(const std::vector<Ref<SceneObject>>& objects, bool on) {
    for (const Ref<SceneObject>& r : objects)
        if (SceneObject* o = r.get()) o->setActive(on);
}

} // namespace

void HudOptions::update(Engine& e, const UserSettings& s, GlRender& render) {
    const auto& roots = e.roots();
    Handle first = roots.empty() ? Handle{} : roots.front()->handle();
    // A scene load replaces every root, so the first one's handle tells a new scene.
    if (!known_ || first != firstRoot_) {
        known_ = true;
        firstRoot_ = first;
        find<FPSCounter>(e, counters_, fps_ = s.showFps);
        find<PixelQualityScale>(e, scalers_, scale_ = s.qualityScale);
    }
    if (fps_ != s.showFps) show(counters_, fps_ = s.showFps);
    if (scale_ != s.qualityScale) show(scalers_, scale_ = s.qualityScale);

    // Only while the setting is on: a benchmark sets the quality itself.
    const std::optional<Resolution> asked = Screen::requested();
    const Vec3 screen = render.screenSize();
    if (s.qualityScale && asked && screen.x > 0) {
        RenderQuality q = s.renderQuality();
        // With a render scale of 0.75 and a width of 1280 asked on a screen 1920 wide, 0.75 * 1280
        // / 1920 = 0.5; anything lower is raised to 0.5.
        q.renderScale = std::clamp(q.renderScale * float(asked->width) / screen.x, 0.5f, 1.0f);
        const RenderQuality& now = render.quality();
        if (now.renderScale != q.renderScale || now.shadows != q.shadows) render.setQuality(q);
        scaled_ = true;
    } else if (scaled_) {
        // Runs once when the branch above stops applying, to put the player's own scale back.
        render.setQuality(s.renderQuality());
        scaled_ = false;
    }
}

} // namespace lh
