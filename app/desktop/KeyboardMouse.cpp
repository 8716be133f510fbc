/*
 * Feeds SDL's keyboard and mouse events into Input and, while the pointer is free, turns the left
 * button into pointer events for the widgets. beginFrame() decides once a frame whether the camera
 * holds the pointer, and event() reads that decision: a held pointer gives motion but no position,
 * clicks on widgets or touches. A left press on a touch layout also becomes a finger, and held_
 * and touching_ remember it until the release.
 */
#include "app/desktop/KeyboardMouse.h"

#include "app/desktop/KeyNames.h"
#include "camera/CamPivotController.h"
#include "input_hud/GameManagerAndUI.h"
#include "level_play/GamePlayManager.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/RenderServer.h"
#include "platform/services/App.h"

namespace lh {

namespace {

// The mouse pretends to be this finger on a touch layout; the touch areas read the finger by
// its index in the touch list, and the mouse's is the only one.
constexpr int kMouseFinger = 0;

bool shown(const Ref<SceneObject>& o) {
    return o.get() && o->activeInHierarchy();
}

} // namespace

void KeyboardMouse::start(const DesktopContext& c) {
    engine_ = &c.engine;
    window_ = c.window;
}

// Gives the pointer back even if the camera still held it.
void KeyboardMouse::stop() {
    SDL_SetRelativeMouseMode(SDL_FALSE);
}

// In a window 1280 wide with a screen of 2560, x = 100 becomes 100 * 2560 / 1280 = 200. A window
// without a size leaves the point unscaled, which avoids dividing by zero.
Vec3 KeyboardMouse::toScreen(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    Vec3 screen = engine_->servers().render->screenSize();
    if (ww <= 0 || wh <= 0) return {x, y, 0};
    return {x * screen.x / float(ww), y * screen.y / float(wh), 0};
}

// The camera asks for the pointer; it is given back whenever a panel waits for a click or the
// game stands still.
bool KeyboardMouse::wantsLock(Engine& e) const {
    App* app = e.servers().app;
    if (!app || !app->cursorLocked || mobile_ || e.time.timeScale == 0) return false;
    CamPivotController* cam = e.findObjectOfType<CamPivotController>();
    if (!cam || !cam->isActiveAndEnabled()) return false;
    if (GamePlayManager* gm = GamePlayManager::Instance.get())
        if (shown(gm->Pause_UI) || shown(gm->Fail_UI) || shown(gm->Complete_UI) ||
            shown(gm->InstructionPanel))
            return false;
    return true;
}

void KeyboardMouse::beginFrame(Engine& e) {
    GameManagerAndUI* hud = e.findObjectOfType<GameManagerAndUI>();
    // Set before wantsLock(), which refuses the lock on a touch layout.
    mobile_ = hud && hud->IsMobile;
    bool lock = wantsLock(e);
    if (lock != locked_) {
        SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE);
        locked_ = lock;
        // A press that began over a widget ends there, not under the camera.
        if (lock && held_) {
            // Ends the press where the pointer is now. With held_ cleared, the real release that
            // follows sends no second Up.
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            Vec3 p = toScreen(float(x), float(y));
            e.pointerAt(p, PointerKind::Up, kMouseFinger);
            if (touching_) e.servers().input->endTouch(kMouseFinger);
            held_ = touching_ = false;
        }
    }
}

bool KeyboardMouse::event(const SDL_Event& ev) {
    if (!engine_) return false;
    Input& in = *engine_->servers().input;
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // The system's auto-repeat is not a new press.
        if (ev.key.repeat) return false;
        std::string_view name = keyName(ev.key.keysym.sym);
        if (name.empty()) return false;
        bool down = ev.type == SDL_KEYDOWN;
        in.setKey(name, down);
        // Erasing before adding keeps a name in the list at most once.
        std::erase(keysDown_, name);
        if (down) keysDown_.push_back(name);
        return false;
    }
    case SDL_MOUSEMOTION: {
        // The point (1, 1) comes back as the two scale factors, so motion is measured in the same
        // pixels as positions.
        Vec3 scale = toScreen(1, 1);
        in.addMouseDelta(float(ev.motion.xrel) * scale.x, float(ev.motion.yrel) * scale.y);
        if (locked_) return false;
        Vec3 p = toScreen(float(ev.motion.x), float(ev.motion.y));
        in.setMousePosition(p);
        if (held_) engine_->pointerAt(p, PointerKind::Drag, kMouseFinger);
        if (touching_) in.setTouch(kMouseFinger, p);
        return false;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        // SDL numbers the middle button 2 and the right one 3; here right is 1 and middle 2.
        int button = ev.button.button == SDL_BUTTON_LEFT     ? 0
                     : ev.button.button == SDL_BUTTON_RIGHT  ? 1
                     : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                             : -1;
        in.setMouseButton(button, down);
        // Under the lock the left button reaches Input as a button but presses no widget.
        if (button != 0 || locked_) return false;
        Vec3 p = toScreen(float(ev.button.x), float(ev.button.y));
        in.setMousePosition(p);
        if (down) {
            held_ = true;
            // Fixed at the press, so a layout that changes before the release still gets its
            // finger ended.
            touching_ = mobile_;
            if (touching_) in.setTouch(kMouseFinger, p);
            engine_->pointerAt(p, PointerKind::Down, kMouseFinger);
        } else if (held_) {
            // The pointer goes up before the finger ends, the reverse of the press, so the touch
            // exists during both calls.
            engine_->pointerAt(p, PointerKind::Up, kMouseFinger);
            if (touching_) in.endTouch(kMouseFinger);
            held_ = touching_ = false;
        }
        return false;
    }
    case SDL_MOUSEWHEEL: {
        float steps = float(ev.wheel.y);
        // SDL reports a flipped wheel with its sign turned; negating it makes scrolling up
        // positive again.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        in.addScroll(steps);
        return false;
    }
    case SDL_WINDOWEVENT:
        // Keys held while the window loses the keyboard would stay held.
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            for (std::string_view k : keysDown_)
                in.setKey(k, false);
            keysDown_.clear();
            for (int b = 0; b < 3; ++b)
                in.setMouseButton(b, false);
        }
        return false;
    default:
        return false;
    }
}

} // namespace lh
