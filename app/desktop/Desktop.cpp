#include "app/desktop/Desktop.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <string>
#include <string_view>

#include "app/HeadlessRunner.h"
#include "app/desktop/DesktopUi.h"
#include "app/desktop/FrameBench.h"
#include "platform/audio/desktop/SdlAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"
#include "platform/render/RenderError.h"
#include "platform/render/gl/GlRender.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/services/Url.h"

namespace lh {

namespace {

constexpr int kWidth = 1280, kHeight = 720;
// A frame longer than this (a stall, a breakpoint) counts as this long, so the game does not
// jump; the engine's physics catch up at most a few steps anyway.
constexpr float kLongestFrame = 0.25f;

// The window, its GL context and Dear ImGui, made and torn down together.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool imgui = false;

    // Empty when the window is open; otherwise the one line saying why not.
    std::string open(bool vsync) {
        const char* noDisplay = "no display to open the window on (DISPLAY and WAYLAND_DISPLAY "
                                "are unset); --headless plays without one";
        bool chosen = std::getenv("SDL_VIDEODRIVER");
        if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return noDisplay;
        // Only X: probing for Wayland without one prints the Wayland library's own complaint.
        if (!chosen && !std::getenv("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0)
            return (!chosen && !std::getenv("WAYLAND_DISPLAY")
                        ? "no display to open the window on: DISPLAY=" +
                              printable(std::getenv("DISPLAY")) + " does not answer: "
                        : std::string("cannot open the window: ")) +
                   printable(SDL_GetError());
        // The game plays without pads when the system has none to give (no device watch left).
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            std::fprintf(stderr, "longhaul: no game controllers: %s\n",
                         printable(SDL_GetError()).c_str());
        // Without a display SDL falls back to drawing nowhere, and the game would run unseen.
        std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if ((driver == "offscreen" || driver == "dummy") && !chosen)
            return std::string("no display to open the window on: ") +
                   (std::getenv("DISPLAY") ? "DISPLAY=" + printable(std::getenv("DISPLAY"))
                                           : std::string("the Wayland display")) +
                   " does not answer";
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8); // the widgets' masks
        window = SDL_CreateWindow(
            "Long Haul", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) return std::string("cannot open the window: ") + SDL_GetError();
        gl = SDL_GL_CreateContext(window);
        if (!gl) return std::string("cannot make an OpenGL 3.3 context: ") + SDL_GetError();
        SDL_GL_MakeCurrent(window, gl);
        SDL_GL_SetSwapInterval(vsync ? 1 : 0);
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr; // the game keeps its own settings
        ImGui_ImplSDL2_InitForOpenGL(window, gl);
        ImGui_ImplOpenGL3_Init("#version 330 core");
        imgui = true;
        return {};
    }
    ~Window() {
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

} // namespace

int runDesktop(const Options& o) {
    FrameBench bench(o.benchFrames.value_or(0));
    Window win;
    if (std::string why = win.open(o.vsync && !o.benchFrames && !o.fast); !why.empty()) {
        std::fprintf(stderr, "longhaul: %s\n", why.c_str());
        return 2;
    }
    bench.mark("window");
    Log::setEcho(true);
    // The browser is started by SDL itself, never through a shell.
    Url::setOpener([](const char* address) { SDL_OpenURL(address); });
    auto owned = std::make_unique<GlRender>();
    GlRender* gl = owned.get();
    try {
        gl->start(o.assets.empty() ? SceneLibrary::defaultAssetsDir() : o.assets);
    } catch (const RenderError& e) {
        std::fprintf(stderr, "longhaul: %s\n", e.what());
        return 2;
    }
    bench.mark("renderer");
    gl->onlyScreenshots = o.fast;
    DesktopUi ui = makeDesktopUi();
    Engine* engine = nullptr;
    bool stop = false;

    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();

    auto drawableSize = [&] {
        int w = kWidth, h = kHeight;
        SDL_GL_GetDrawableSize(win.window, &w, &h);
        gl->setScreenSize(w, h);
    };
    drawableSize();

    FrontEnd front;
    front.backends.render = std::move(owned);
    // Silent, with one line, when there is no sound device.
    front.backends.audio =
        openSdlAudio((o.assets.empty() ? SceneLibrary::defaultAssetsDir() : o.assets) + "/sounds");
    front.started = [&](Engine& e) {
        engine = &e;
        gl->overlay = [&] {
            if (engine && bench.widgets()) ui.draw(*engine);
        };
        ui.start(DesktopContext{e, win.window, *gl});
        bench.mark("scene");
    };
    front.beginFrame = [&]() -> float {
        if (stop) return -1;
        bench.beforeFrame(*gl);
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            ImGui_ImplSDL2_ProcessEvent(&ev);
            if (ui.event(ev)) continue;
            if (ev.type == SDL_QUIT) return -1;
            if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                drawableSize();
        }
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        if (engine) ui.beginFrame(*engine);
        Clock::time_point now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // The first frame has no length yet: take one of the target rate.
        if (engine && engine->time.frameCount == 0) dt = 1.0f / 60.0f;
        return std::clamp(dt, 0.0f, kLongestFrame);
    };
    front.endFrame = [&] {
        ImGui::Render();
        if (!gl->drawsThisFrame()) return; // a fast run shows only its screenshots
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        gl->finishFrame();
        SDL_GL_SwapWindow(win.window);
        if (bench.afterFrame(engine, *gl)) stop = true;
    };
    int code = runGame(o, &front);
    ui.stop();
    Url::setOpener(nullptr);
    if (bench.active()) {
        int w = kWidth, h = kHeight;
        SDL_GL_GetDrawableSize(win.window, &w, &h);
        // A benchmark ends the run itself; it succeeded when every frame asked for was timed.
        int timed = bench.report(w, h);
        code = code == 2 ? 2 : timed;
    }
    return code;
}

} // namespace lh
