#include "app/desktop/Desktop.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include "app/HeadlessRunner.h"
#include "app/desktop/DesktopUi.h"
#include "app/desktop/FrameBench.h"
#include "platform/audio/desktop/SdlAudio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderError.h"
#include "platform/render/gl/GlRender.h"
#include "platform/scene/SceneLibrary.h"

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

    bool open(bool vsync) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_GAMECONTROLLER) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow(
            "Long Haul", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) return false;
        gl = SDL_GL_CreateContext(window);
        if (!gl) return false;
        SDL_GL_MakeCurrent(window, gl);
        SDL_GL_SetSwapInterval(vsync ? 1 : 0);
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr; // the game keeps its own settings
        ImGui_ImplSDL2_InitForOpenGL(window, gl);
        ImGui_ImplOpenGL3_Init("#version 330 core");
        imgui = true;
        return true;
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
    if (!win.open(o.vsync && !o.benchFrames)) {
        std::fprintf(stderr, "longhaul: cannot open the window: %s\n", SDL_GetError());
        return 2;
    }
    bench.mark("window");
    Log::setEcho(true);
    auto owned = std::make_unique<GlRender>();
    GlRender* gl = owned.get();
    try {
        gl->start(o.assets.empty() ? SceneLibrary::defaultAssetsDir() : o.assets);
    } catch (const RenderError& e) {
        std::fprintf(stderr, "longhaul: %s\n", e.what());
        return 2;
    }
    bench.mark("renderer");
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
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        gl->finishFrame();
        SDL_GL_SwapWindow(win.window);
        if (bench.afterFrame(engine, *gl)) stop = true;
    };
    int code = runGame(o, &front);
    ui.stop();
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
