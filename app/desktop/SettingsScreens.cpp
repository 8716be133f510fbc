/*
 * Draws the settings and controls screens with ImGui, and loads, applies and saves what the player
 * chooses there. start() reads both files and applies them; after that beginFrame() opens the
 * screen the game asks for, event() keeps pointer and keyboard events from the game beneath it,
 * and draw() shows it and acts on its widgets. Settings take effect at once but are written when
 * the screen closes or the program stops, while controls are written at each successful change. A
 * click on a binding starts a wait, and the next fitting event becomes the new source.
 */
#include "app/desktop/SettingsScreens.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <map>
#include <string>
#include <vector>

#include "app/desktop/ConfigFile.h"
#include "app/desktop/Controls.h"
#include "app/desktop/HudOptions.h"
#include "app/desktop/UserSettings.h"
#include "level_play/GamePlayManager.h"
#include "platform/audio/MixerAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/gl/GlRender.h"
#include "platform/services/DesktopScreens.h"
#include "platform/vehicle_package/VehicleController.h"

namespace lh {

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontPixels = 20;
// How far a pad axis must move from where it rested when the wait began to count as a press:
// sticks drift and triggers rest off zero.
constexpr float kAxisPress = 0.5f;

// Input's name of a keyboard key, empty for keys it has no name for.
std::string keyName(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, char('A' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, char('0' + (k - SDLK_0)));
    if (k >= SDLK_F1 && k <= SDLK_F12) return "F" + std::to_string(1 + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE:
        return "Space";
    case SDLK_RETURN:
        return "Return";
    case SDLK_KP_ENTER:
        return "KeypadEnter";
    case SDLK_TAB:
        return "Tab";
    case SDLK_BACKSPACE:
        return "Backspace";
    case SDLK_LSHIFT:
        return "LeftShift";
    case SDLK_RSHIFT:
        return "RightShift";
    case SDLK_LCTRL:
        return "LeftControl";
    case SDLK_RCTRL:
        return "RightControl";
    case SDLK_LALT:
        return "LeftAlt";
    case SDLK_RALT:
        return "RightAlt";
    case SDLK_UP:
        return "UpArrow";
    case SDLK_DOWN:
        return "DownArrow";
    case SDLK_LEFT:
        return "LeftArrow";
    case SDLK_RIGHT:
        return "RightArrow";
    default:
        break;
    }
    // Any other key by SDL's own name without spaces ("Keypad 4" is "Keypad4").
    std::string name = SDL_GetKeyName(k);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

// Searching backwards from position 0 can match only there, so this asks whether the text starts
// with the prefix. The form with a minus is an axis pushed the negative way.
bool isPad(const std::string& source) {
    return source.rfind("pad:", 0) == 0 || source.rfind("-pad:", 0) == 0;
}

bool isPointerEvent(const SDL_Event& e) {
    return e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN ||
           e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL || e.type == SDL_FINGERDOWN ||
           e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION;
}

bool isKeyEvent(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
}

enum class Screen { None, Settings, Controls };

// Waiting for the key or pad button that a source of a slot becomes.
struct Wait {
    bool active = false;
    ControlSlot slot;
    int index = -1; ///< the source replaced, -1 to add one
    bool pad = false;
    // Keyed by SDL's axis number; an axis without an entry is taken to have rested at 0.
    std::map<int, float> rest; ///< pad axes as they were when the wait began
};

class SettingsScreens final : public DesktopPart {
  public:
    void start(const DesktopContext& c) override {
        window_ = c.window;
        render_ = &c.render;
        engine_ = &c.engine;
        // A run without vsync on the command line (a benchmark) keeps it off.
        vsyncAllowed_ = SDL_GL_GetSwapInterval() != 0;
        // Without a configuration folder the paths stay empty, and the run goes on with default
        // settings and saves nothing.
        const std::string dir = configDir();
        if (!dir.empty()) {
            settingsPath_ = dir + "/settings.json";
            controlsPath_ = dir + "/controls.json";
        }
        if (const char* layout = std::getenv("LONGHAUL_SCREEN_LAYOUT")) layoutPath_ = layout;
        if (!settingsPath_.empty()) {
            SettingsLoad l = loadUserSettings(settingsPath_);
            if (!l.message.empty()) Log::error(l.message);
            settings_ = l.settings;
        }
        Input& in = *c.engine.servers().input;
        // Must be read before loadControls() puts the player's bindings in: this text is what
        // saved controls are compared with, what "Defaults" restores and what the rows are built
        // from.
        defaults_ = in.bindingsText();
        if (!controlsPath_.empty())
            if (std::string line = loadControls(in, controlsPath_); !line.empty()) Log::error(line);
        loadFont();
        // Comes after the settings are loaded, and after the swap interval was read above, since
        // this call may change that interval.
        applyWindow();
        apply();
    }

    // True keeps the event for this screen. Losing focus is looked at first, so it can pause a
    // level with no screen open. Escape closes the screen here, but during a wait it goes to
    // waitFor(), where it cancels the wait alone.
    bool event(const SDL_Event& e) override {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
            settings_.pauseOnFocusLoss)
            pauseLevel();
        if (screen_ == Screen::None) return false;
        if (wait_.active) return waitFor(e);
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
            close();
            return true;
        }
        // The game under the screen sees neither the pointer nor the keys.
        return isPointerEvent(e) || isKeyEvent(e);
    }

    // A request with neither name leaves the current screen as it is.
    void beginFrame(Engine& e) override {
        hud_.update(e, settings_, *render_);
        std::string asked = DesktopScreens::take();
        if (asked == "settings") screen_ = Screen::Settings;
        if (asked == "controls") screen_ = Screen::Controls;
        capFrameRate();
    }

    void draw(Engine& e) override {
        engine_ = &e;
        if (font_) ImGui::PushFont(font_);
        // The rectangles are gathered anew in each draw, so with no screen open the layout text is
        // empty.
        rects_.clear();
        if (screen_ == Screen::Settings) drawSettings();
        // Tested after the settings are drawn, so "Controls..." brings up its screen in the same
        // frame.
        if (screen_ == Screen::Controls) drawControls();
        if (font_) ImGui::PopFont();
        writeLayout();
    }

    // Catches changes made on a screen that is still open when the program ends.
    void stop() override { save(); }

  private:
    void loadFont() {
        ImGuiIO& io = ImGui::GetIO();
        // The file is opened first because ImGui takes a font file it cannot load for a
        // programming error. Without it font_ stays null and ImGui's own font is used.
        if (std::ifstream(kFont).good()) font_ = io.Fonts->AddFontFromFileTTF(kFont, kFontPixels);
        // A font atlas already uploaded is uploaded again with the new font in it.
        if (font_ && io.Fonts->TexPixelsRGBA32 != nullptr) {
            // Dropping the pixels makes ImGui build the atlas again, new font included; the old
            // texture is destroyed before its replacement is created.
            io.Fonts->ClearTexData();
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
        }
    }

    void applyWindow() {
        if (settings_.fullscreen) {
            // This mode keeps the desktop's resolution, so the chosen window size counts only
            // outside it.
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            // Fullscreen is left before the size is read, so the comparison is with the window's
            // own size. A window that already fits is neither resized nor centred again, for
            // instance when only vsync changed.
            SDL_SetWindowFullscreen(window_, 0);
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            if (w != settings_.width() || h != settings_.height()) {
                SDL_SetWindowSize(window_, settings_.width(), settings_.height());
                SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            }
        }
        if (vsyncAllowed_) SDL_GL_SetSwapInterval(settings_.vsync ? 1 : 0);
    }

    // Everything but the window itself, cheap enough to redo at every change.
    void apply() {
        // This sets the plain render scale; if the scene has asked for a lower resolution,
        // HudOptions::update() puts it back on at the next frame.
        render_->setQuality(settings_.renderQuality());
        render_->setMinimapShown(settings_.minimap);
        // An audio server of another kind, or none, fails the cast and is passed over.
        if (auto* mixer = dynamic_cast<MixerAudio*>(engine_->servers().audio))
            mixer->setVolumes(settings_.musicVolume, settings_.effectsVolume);
        // A static member, so the one value serves every vehicle.
        VehicleController::steeringSensitivity = settings_.steeringSensitivity;
    }

    void save() {
        if (!dirty_ || settingsPath_.empty()) return;
        // Cleared before the write, so a failed save is logged once and tried again only after
        // another change.
        dirty_ = false;
        std::string error;
        if (!saveUserSettings(settingsPath_, settings_, error))
            Log::error("settings not saved: " + error);
    }

    void saveControls() {
        if (controlsPath_.empty()) return;
        std::string error;
        // Built from the current bindings and the shipped ones together, so defaults_ must still
        // hold the text taken in start().
        std::string text = controlsText(engine_->servers().input->bindingsText(), defaults_);
        if (!writeConfigFile(controlsPath_, text, error))
            Log::error("controls not saved: " + error);
    }

    // Also drops a pending wait; left active, it would swallow the first events when a screen
    // opens again.
    void close() {
        wait_.active = false;
        screen_ = Screen::None;
        save();
    }

    // As the level's own pause button does, when a level is being played and not paused.
    void pauseLevel() {
        GamePlayManager* gm = GamePlayManager::Instance.get();
        if (!gm || !gm->enabled()) return;
        // A level already paused, failed or completed has its panel up, and a second one must not
        // open over it.
        for (const Ref<SceneObject>& panel : {gm->Pause_UI, gm->Fail_UI, gm->Complete_UI})
            if (panel.get() && panel->activeInHierarchy()) return;
        engine_->guarded(*gm, "Pause_Button", [&] { gm->Pause_Button(); });
    }

    // Waits out the rest of the frame's time. With a cap of 60 and 10 ms used, 16.67 - 10 leaves
    // 6.67 ms, and SDL_Delay gets 6, as the cast drops the fraction. A cap of 0 means no limit,
    // and the first call has no earlier frame to measure from.
    void capFrameRate() {
        Uint64 now = SDL_GetPerformanceCounter();
        if (settings_.frameRateCap > 0 && lastFrame_ != 0) {
            const double freq = double(SDL_GetPerformanceFrequency());
            double left = 1.0 / settings_.frameRateCap - double(now - lastFrame_) / freq;
            if (left > 0.0005) SDL_Delay(Uint32(left * 1000));
            // Read again after the delay, so the time slept counts to this frame and not to the
            // next.
            now = SDL_GetPerformanceCounter();
        }
        lastFrame_ = now;
    }

    // Consumes every event while a binding is awaited; the first key, mouse button, pad button
    // or pad axis pushed well past its rest becomes the source.
    bool waitFor(const SDL_Event& e) {
        std::string source;
        // Escape cancels either kind of wait and so can never be bound here. Other keys are
        // ignored while a pad is awaited, and the wait goes on.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            if (e.key.keysym.sym == SDLK_ESCAPE) {
                wait_.active = false;
                return true;
            }
            if (!wait_.pad) source = keyName(e.key.keysym.sym);
        } else if (e.type == SDL_MOUSEBUTTONDOWN && !wait_.pad && e.button.button >= 1 &&
                   e.button.button <= 3) {
            // SDL counts left, middle, right; the input's mouse buttons are left, right, middle.
            static const char* names[] = {"", "Mouse0", "Mouse2", "Mouse1"};
            source = names[e.button.button];
        } else if (e.type == SDL_CONTROLLERBUTTONDOWN && wait_.pad) {
            if (const char* n = SDL_GameControllerGetStringForButton(
                    SDL_GameControllerButton(e.cbutton.button)))
                source = std::string("pad:") + n;
        } else if (e.type == SDL_CONTROLLERAXISMOTION && wait_.pad) {
            float v = float(e.caxis.value) / 32767.0f;
            // A stick that rested at 0.1 must go beyond 0.6 to give "pad:" or below -0.4 to give
            // "-pad:"; smaller movements leave the wait running.
            float from = wait_.rest.count(e.caxis.axis) ? wait_.rest[e.caxis.axis] : 0.0f;
            const char* n =
                SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(e.caxis.axis));
            if (n && std::abs(v - from) > kAxisPress)
                source = std::string(v > from ? "pad:" : "-pad:") + n;
        }
        if (!source.empty()) {
            // The wait ends even if the binding is refused. rebind() hands back the reason as
            // text, and empty text means success, the one case that is saved.
            wait_.active = false;
            Input& in = *engine_->servers().input;
            if (std::string why = rebind(in, wait_.slot, wait_.index, source); !why.empty())
                Log::error("controls: " + slotName(wait_.slot) + ": " + why);
            else
                saveControls();
        }
        return true;
    }

    // Replaces any wait already running, so at most one source is awaited at a time.
    void beginWait(const ControlSlot& slot, int index, bool pad) {
        wait_ = Wait{true, slot, index, pad, {}};
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            // SDL finds only controllers that are already open, which GamePads sees to; for any
            // other device gc is null and the loop below does not run.
            SDL_GameController* gc =
                SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
            for (int a = 0; gc && a < SDL_CONTROLLER_AXIS_MAX; ++a)
                wait_.rest[a] =
                    float(SDL_GameControllerGetAxis(gc, SDL_GameControllerAxis(a))) / 32767.0f;
        }
    }

    // A centred window of the screen's size, legible from a sofa at 1280x720.
    bool beginScreen(const char* title, float width, float height) {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        // Leaves at least 20 pixels free on each side: on a display 720 high the 680 asked for
        // just fits, on one 600 high it becomes 560.
        ImVec2 size(std::min(width, display.x - 40), std::min(height, display.y - 40));
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always,
                                ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(size, ImGuiCond_Always);
        ImGui::SetNextWindowBgAlpha(0.94f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24, 18));
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(10, 6));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(12, 8));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4);
        // ImGui clears this when the title bar's close button is clicked. It is returned in place
        // of Begin()'s own result, because End() has to be called either way.
        bool open = true;
        ImGui::Begin(title, &open,
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
        return open;
    }
    void endScreen(bool open) {
        ImGui::End();
        // Must equal the number of style variables pushed in beginScreen(); ImGui's style stack is
        // shared by the whole interface.
        ImGui::PopStyleVar(5);
        if (!open) close();
    }

    // Where the last item was drawn, under a name, for the layout file; one scrolled out of
    // sight is left out.
    void mark(const std::string& name) {
        if (!ImGui::IsItemVisible()) return;
        // ImGui remembers just the last item, so mark() has to follow its widget directly. Corners
        // (10, 20) and (110, 52) under the name Close are written as "Close 10 20 100 32":
        // position, then size.
        ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        rects_ += name + " " + std::to_string(int(a.x)) + " " + std::to_string(int(a.y)) + " " +
                  std::to_string(int(b.x - a.x)) + " " + std::to_string(int(b.y - a.y)) + "\n";
    }

    // Tests that click the screens with real pointer events read where each control is.
    void writeLayout() {
        // The file is written only when the text differs from the last attempt, not at every
        // frame.
        if (layoutPath_.empty() || rects_ == written_) return;
        written_ = rects_;
        std::string error;
        writeConfigFile(layoutPath_, rects_, error);
    }

    void drawSettings() {
        bool open = beginScreen("Settings", 640, 680);
        // The 50 pixels kept free below the scrolling fields hold the row of buttons.
        ImGui::BeginChild("fields", ImVec2(0, ImGui::GetContentRegionAvail().y - 50));
        const char* group = "";
        bool changed = false, windowChanged = false;
        for (const SettingField& f : settingFields()) {
            // A heading is drawn whenever the group differs from the previous field's, so the
            // fields of one group must stand next to each other in the list.
            if (std::string(group) != f.group) {
                group = f.group;
                ImGui::Spacing();
                ImGui::TextDisabled("%s", group);
                ImGui::Separator();
            }
            bool c = false;
            ImGui::SetNextItemWidth(220);
            // A field with choices must have an int member, the index of the choice; std::get
            // throws on any other type. Fields without choices are told apart by the member's
            // type, and what is neither bool nor int has to be float.
            if (!f.choices.empty()) {
                int& v = settings_.*std::get<int UserSettings::*>(f.member);
                c = ImGui::Combo(f.label, &v, f.choices.data(), int(f.choices.size()));
            } else if (auto b = std::get_if<bool UserSettings::*>(&f.member)) {
                c = ImGui::Checkbox(f.label, &(settings_.**b));
            } else if (auto i = std::get_if<int UserSettings::*>(&f.member)) {
                c = ImGui::SliderInt(f.label, &(settings_.**i), int(f.min), int(f.max),
                                     settings_.**i == 0 ? "none" : "%d",
                                     ImGuiSliderFlags_AlwaysClamp);
            } else {
                float& v = settings_.*std::get<float UserSettings::*>(f.member);
                c = ImGui::SliderFloat(f.label, &v, float(f.min), float(f.max), "%.2f",
                                       ImGuiSliderFlags_AlwaysClamp);
            }
            mark(f.key);
            if (c) {
                settingChanged(settings_, f);
                changed = true;
                const std::string key = f.key;
                // Only these three touch the window, so dragging a volume slider does not call
                // applyWindow().
                windowChanged |= key == "fullscreen" || key == "windowSize" || key == "vsync";
            }
        }
        ImGui::EndChild();
        ImGui::Separator();
        if (ImGui::Button("Controls...")) screen_ = Screen::Controls;
        mark("Controls");
        ImGui::SameLine();
        if (ImGui::Button("Defaults")) {
            settings_ = UserSettings{};
            changed = windowChanged = true;
        }
        mark("Defaults");
        ImGui::SameLine();
        if (ImGui::Button("Close")) open = false;
        mark("Close");
        // Done once after all the widgets, and before endScreen(), whose close() saves only if
        // dirty_ is already set.
        if (changed) {
            dirty_ = true;
            apply();
        }
        if (windowChanged) applyWindow();
        endScreen(open);
    }

    // Runs twice for a row over the same list, once for each column. The index i counts the whole
    // list, skipped sources included, because that is the position rebind() is given.
    void drawSources(const ControlSlot& slot, const std::vector<std::string>& list, bool pad,
                     const std::string& id) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (isPad(list[i]) != pad) continue;
            ImGui::PushID(int(i));
            // A wait to add a source has index -1 and so matches no button here; the line at the
            // top of the screen still shows it.
            const bool waiting = wait_.active && wait_.slot.input == slot.input &&
                                 wait_.slot.list == slot.list && wait_.index == int(i);
            if (ImGui::Button(waiting ? "..." : list[i].c_str())) beginWait(slot, int(i), pad);
            mark(id + "/" + list[i]);
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Click to change, right-click to unbind");
            if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
                // An empty source unbinds the one at this position.
                rebind(*engine_->servers().input, slot, int(i), "");
                saveControls();
                // The early return needs its own PopID(), or ImGui's ID stack would be left one
                // too deep.
                ImGui::PopID();
                return; // the list changed under us
            }
            ImGui::SameLine();
            ImGui::PopID();
        }
        // ImGui hides what follows ## but uses it in the ID, which keeps the two "+" buttons of a
        // row apart.
        if (ImGui::SmallButton(pad ? "+##pad" : "+##key")) beginWait(slot, -1, pad);
        mark(id + (pad ? "/+pad" : "/+key"));
    }

    void drawControls() {
        bool open = beginScreen("Controls", 1040, 680);
        Input& in = *engine_->servers().input;
        if (wait_.active)
            ImGui::TextColored(ImVec4(1, 0.85f, 0.3f, 1), "Press a %s for %s (Escape cancels)",
                               wait_.pad ? "pad button or push a stick" : "key or mouse button",
                               slotName(wait_.slot).c_str());
        else
            ImGui::TextDisabled("Click a key to change it, right-click to unbind, + to add one.");
        const std::vector<InputBinding> bindings = in.bindings(); // a rebinding may change them
        if (ImGui::BeginTable("controls", 4,
                              ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY |
                                  ImGuiTableFlags_BordersInnerH,
                              ImVec2(0, ImGui::GetContentRegionAvail().y - 50))) {
            // Keeps the header row in view while the rows scroll.
            ImGui::TableSetupScrollFreeze(0, 1);
            ImGui::TableSetupColumn("Input", ImGuiTableColumnFlags_WidthFixed, 160);
            ImGui::TableSetupColumn("Keyboard and mouse", ImGuiTableColumnFlags_WidthFixed, 250);
            ImGui::TableSetupColumn("Pad", ImGuiTableColumnFlags_WidthFixed, 330);
            ImGui::TableSetupColumn("Also used by", ImGuiTableColumnFlags_WidthStretch);
            ImGui::TableHeadersRow();
            for (const ControlSlot& slot : rows()) {
                const InputBinding* b = bindingOf(bindings, slot.input);
                // A shipped slot whose input is not among the current bindings gets no row.
                if (!b) continue;
                const std::vector<std::string>& list = sourcesOf(*b, slot.list);
                const std::string id = slotName(slot);
                // Rows repeat the same button labels and indices, so the slot's name is needed to
                // keep their IDs distinct.
                ImGui::PushID(id.c_str());
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(id.c_str());
                ImGui::TableNextColumn();
                drawSources(slot, list, false, id);
                ImGui::TableNextColumn();
                drawSources(slot, list, true, id);
                ImGui::TableNextColumn();
                std::string shared;
                // Lists who else uses each source, as in "Space: X, Tab: Y". Sharing is only
                // pointed out here, not refused.
                for (const std::string& s : list)
                    for (const std::string& other : conflicts(bindings, s, slot))
                        shared += (shared.empty() ? "" : ", ") + s + ": " + other;
                if (!shared.empty())
                    ImGui::TextColored(ImVec4(1, 0.6f, 0.3f, 1), "%s", shared.c_str());
                ImGui::PopID();
            }
            ImGui::EndTable();
        }
        if (ImGui::Button("Defaults")) {
            // The wait's index refers to a list that is about to be replaced.
            wait_.active = false;
            in.parseBindings(defaults_, "the default controls");
            saveControls();
        }
        mark("Defaults");
        ImGui::SameLine();
        if (ImGui::Button("Settings...")) screen_ = Screen::Settings;
        mark("Settings");
        ImGui::SameLine();
        if (ImGui::Button("Close")) open = false;
        mark("Close");
        endScreen(open);
    }

    // The rows are those of the shipped bindings, so unbinding a whole list keeps its row.
    const std::vector<ControlSlot>& rows() {
        if (rows_.empty()) {
            Input shipped;
            shipped.parseBindings(defaults_, "the default controls");
            rows_ = controlSlots(shipped.bindings());
        }
        return rows_;
    }

    SDL_Window* window_ = nullptr;
    GlRender* render_ = nullptr;
    Engine* engine_ = nullptr;
    ImFont* font_ = nullptr;
    bool vsyncAllowed_ = true;
    // An empty path turns that file off.
    std::string settingsPath_, controlsPath_, layoutPath_;
    UserSettings settings_;
    HudOptions hud_;
    bool dirty_ = false;
    std::string defaults_; // the shipped bindings, as text
    std::vector<ControlSlot> rows_;
    Screen screen_ = Screen::None;
    Wait wait_;
    // Performance counter ticks at the end of the last cap; 0 until the first frame.
    Uint64 lastFrame_ = 0;
    std::string rects_, written_;
};

} // namespace

// The class is local to this file, so the caller owns and uses it through DesktopPart.
std::unique_ptr<DesktopPart> makeSettingsScreens() {
    return std::make_unique<SettingsScreens>();
}

} // namespace lh
