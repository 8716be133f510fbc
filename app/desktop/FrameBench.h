#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/render/RenderQuality.h"

namespace lh {

class Engine;
class GlRender;

// The window's benchmark (--bench-frames N). It times whole frames (events, the engine's frame,
// drawing, presenting) that draw the world through the driving camera, N for each of the three
// quality presets with the widgets drawn and N without, taking turns frame by frame so that
// each is timed over the same stretch of road and the same load on the machine. It also tells
// how long the program took to show its first frame, and where that went.
class FrameBench {
  public:
    using Clock = std::chrono::steady_clock;

    explicit FrameBench(int frames);

    bool active() const { return wanted_ > 0; }
    // A step of the start, up to the first frame shown ("window", "renderer", ...).
    void mark(const char* step);
    // Before a frame: the quality it is drawn at.
    void beforeFrame(GlRender& gl);
    // Whether this frame draws the widgets.
    bool widgets() const { return !active() || config() % 2 == 1; }
    // After the frame is shown; true when every frame asked for is timed.
    bool afterFrame(Engine* engine, const GlRender& gl);
    // Prints the start and the timings on standard output; the run's exit code (0: all timed).
    int report(int width, int height) const;

  private:
    struct Config {
        RenderQuality::Preset preset;
        bool widgets;
        std::vector<double> ms;
        long instances = 0, triangles = 0, drawCalls = 0;
    };
    int config() const { return int(timed_ % configs_.size()); }

    int wanted_ = 0;
    std::vector<Config> configs_;
    size_t timed_ = 0;  // frames that counted, warm-up included
    size_t warmup_ = 0; // frames of each configuration left untimed (first draws compile shaders)
    Clock::time_point start_, frameStart_;
    std::vector<std::pair<std::string, double>> steps_;
    bool shown_ = false;
};

} // namespace lh
