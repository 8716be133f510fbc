#pragma once

// The window program played by real X input events (xdotool) on this process's display: the
// window suites run under xvfb-run, one display each.

#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>

#include "platform/math/Vec3.h"
#include "tests/support/GameRun.h"

namespace lh::test {

class LiveWindow {
  public:
    // Starts `longhaul --store <dir>/store.db --status <dir>/status.json <args>` in `dir` with
    // the software renderer and no sound device; `env` adds "NAME=value ..." to its environment.
    LiveWindow(const TempDir& dir, const std::string& args, const std::string& env = "");
    ~LiveWindow(); // kills the program if it still runs
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // Waits for the window to be mapped; false after `seconds`.
    bool waitForWindow(double seconds = 30);
    // The last status the program wrote; null before its first.
    nlohmann::json status() const;
    // Waits until `ready` holds for the status; false after `seconds` or when the program ended.
    template <class F> bool waitFor(F ready, double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            nlohmann::json s = status();
            if (!s.is_null() && ready(s)) return true;
            if (!running()) return false;
            sleepFor(0.05);
        }
        return false;
    }
    // Whether a Button with that path is shown and interactable in the last status.
    bool buttonShown(const std::string& path) const;

    // Real input: the pointer moved over the window and a left click at window pixels; keys by
    // their X names ("w", "Escape", "Return").
    void click(Vec3 windowPixel);
    void keyDown(const std::string& key);
    void keyUp(const std::string& key);
    void tap(const std::string& key);
    // Mouse buttons by X number (1 left, 3 right), held or let go where the pointer is; wheel
    // steps (positive away from the user); the pointer moved by pixels, or to screen pixels.
    void mouseDown(int button);
    void mouseUp(int button);
    void wheel(int steps);
    void moveBy(int dx, int dy);
    void moveTo(int x, int y);
    // Where the pointer is on the screen.
    Vec3 pointer();
    // Asks the window to close as a window manager does (WM_DELETE_WINDOW).
    void close();

    bool running();
    // The exit code once the program ends; -1 (and the program killed) after `seconds`.
    int wait(double seconds = 30);
    std::string err() const;

    static void sleepFor(double seconds);

  private:
    void xdotool(const std::string& args);

    const TempDir& dir_;
    pid_t pid_ = -1;
    int code_ = -1;
    std::string window_;
};

// The centre of a widget of a scene on a 1280x720 screen, as the game lays it out.
Vec3 widgetCentre(const std::string& scene, const std::string& path);

} // namespace lh::test
