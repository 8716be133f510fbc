/*
 * Starts the game in a child process and plays it from outside: shell commands run `xdotool` to
 * send pointer and key events, and the game's state is read back from the status and error files
 * it writes in the test's folder. The child's process id is the shared state: `running()` collects
 * the exit code and clears the id, and the waiting calls and the destructor build on that.
 * `waitForWindow()` has to succeed before `click()` or `close()`, since both use the window id it
 * stores.
 */
#include "tests/app/desktop/LiveWindow.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

#include "app/GameTypes.h"
#include "platform/Bootstrap.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/ui/WidgetServer.h"

extern char** environ;

namespace lh::test {

namespace {

// Gives an empty string when the command cannot be started or prints nothing; its exit status is
// dropped. Lines longer than the buffer arrive in pieces and are joined again.
std::string output(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

} // namespace

void LiveWindow::sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

LiveWindow::LiveWindow(const TempDir& dir, const std::string& args, const std::string& env)
    : dir_(dir) {
    // `exec` puts the program in the shell's place, so `pid_` is the program's own: a kill reaches
    // it and its exit code comes back unchanged. After the `cd`, relative file names in `args`
    // mean files in `dir`. `args` and `env` are pasted unquoted, so the shell splits them into
    // words.
    std::string cmd = "cd " + dir.path() +
                      " && exec env LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 "
                      "SDL_AUDIODRIVER=dummy " +
                      env + " " + std::string(LONGHAUL_BINARY) + " --store " + (dir / "store.db") +
                      " --status " + (dir / "status.json") + " " + args + " >" + (dir / "out.txt") +
                      " 2>" + (dir / "err.txt");
    const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
    // With the id at -1 a failed start looks like an ended program: `running()` is false and
    // `wait()` gives -1.
    if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        pid_ = -1;
}

LiveWindow::~LiveWindow() {
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool LiveWindow::running() {
    if (pid_ < 0) return false;
    int st = 0;
    // WNOHANG returns 0 while the child lives. Once it has ended, this call reaps it, so the code
    // is saved here and the id cleared, lest a later kill hit a reused id. Exit 2 gives 2; death
    // by a signal gives -1.
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == 0) return true;
    if (r == pid_) code_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    pid_ = -1;
    return false;
}

int LiveWindow::wait(double seconds) {
    // Only the sleeps are counted, so the real wait can be somewhat longer than `seconds`.
    for (double t = 0; t < seconds && running(); t += 0.05)
        sleepFor(0.05);
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
    }
    return code_;
}

bool LiveWindow::waitForWindow(double seconds) {
    for (double t = 0; t < seconds && running(); t += 0.1) {
        std::string id = output("xdotool search --onlyvisible --name '^Long Haul$' 2>/dev/null");
        if (!id.empty()) {
            // The search prints one id per line; the first is taken.
            window_ = id.substr(0, id.find('\n'));
            // Keys go to the window with the focus; no window manager gives it one.
            xdotool("windowfocus " + window_);
            return true;
        }
        sleepFor(0.1);
    }
    return false;
}

nlohmann::json LiveWindow::status() const {
    std::ifstream in(dir_ / "status.json");
    if (!in) return nullptr;
    // Parsing without exceptions turns a half-written file into null, so a polling caller just
    // tries again.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    return j.is_discarded() ? nlohmann::json() : j;
}

bool LiveWindow::buttonShown(const std::string& path) const {
    nlohmann::json s = status();
    if (s.is_null() || !s.contains("buttons")) return false;
    for (auto& b : s["buttons"])
        if (b == path) return true;
    return false;
}

std::string LiveWindow::err() const {
    std::ifstream in(dir_ / "err.txt");
    return {std::istreambuf_iterator<char>(in), {}};
}

void LiveWindow::xdotool(const std::string& args) {
    std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
}

// Fractions of a pixel are cut off: 100.7 becomes 100. The pause gives the program time to see the
// pointer arrive before the button goes down.
void LiveWindow::click(Vec3 p) {
    xdotool("mousemove --window " + window_ + " " + std::to_string(int(p.x)) + " " +
            std::to_string(int(p.y)));
    sleepFor(0.1);
    xdotool("click 1");
}

void LiveWindow::keyDown(const std::string& key) {
    xdotool("keydown " + key);
}
void LiveWindow::keyUp(const std::string& key) {
    xdotool("keyup " + key);
}
void LiveWindow::mouseDown(int button) {
    xdotool("mousedown " + std::to_string(button));
}
void LiveWindow::mouseUp(int button) {
    xdotool("mouseup " + std::to_string(button));
}
void LiveWindow::wheel(int steps) {
    // X buttons 4 and 5 are the wheel's steps away from and towards the user.
    for (int i = 0; i < std::abs(steps); ++i)
        xdotool(steps > 0 ? "click 4" : "click 5");
}
void LiveWindow::moveBy(int dx, int dy) {
    // The `--` keeps a negative `dx` from being read as an option.
    xdotool("mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
}
void LiveWindow::moveTo(int x, int y) {
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
}
Vec3 LiveWindow::pointer() {
    // "x:12 y:34 screen:0 window:56"
    std::string out = output("xdotool getmouselocation 2>/dev/null");
    int x = 0, y = 0;
    // If no position could be read, both stay 0.
    std::sscanf(out.c_str(), "x:%d y:%d", &x, &y);
    return {float(x), float(y), 0};
}

void LiveWindow::tap(const std::string& key) {
    keyDown(key);
    sleepFor(0.15); // held over a few frames, as a finger does
    keyUp(key);
}

// Lays the scene out in an engine inside the test process, apart from the running program; throws
// if the widget or its rectangle is missing.
Vec3 widgetCentre(const std::string& scene, const std::string& path) {
    registerAllTypes();
    auto lib = std::make_shared<SceneLibrary>(LONGHAUL_ASSETS_DIR);
    std::unique_ptr<Engine> e = bootstrap(lib);
    e->loadSceneNow(scene);
    SceneObject* o = e->find(path);
    if (!o) throw std::runtime_error("no widget " + path + " in " + scene);
    auto r = WidgetServer::screenRect(*o, {1280, 720, 0});
    if (!r) throw std::runtime_error(path + " has no rectangle");
    return r->centre();
}

} // namespace lh::test

// Xlib last: its macros (None, Bool, ...) clash with the engine's names.
#include <X11/Xlib.h>

namespace lh::test {

void LiveWindow::close() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    Window w = Window(std::stoul(window_));
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, X delivers the event to the client that created the window.
    // Nothing here waits for the program to end; `wait()` does.
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
    XCloseDisplay(d);
}

} // namespace lh::test
