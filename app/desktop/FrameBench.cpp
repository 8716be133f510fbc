/*
 * Compares frame times across three quality presets, each with widgets off and on, and prints them
 * after the startup steps. Per frame the order is beforeFrame, drawing, afterFrame: the first
 * starts the clock and sets the preset, the last stores the time and returns true once enough are
 * stored, on which runDesktop ends the run. report then works from what was gathered.
 */
#include "app/desktop/FrameBench.h"

#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/gl/GlRender.h"
#include "platform/vehicle_package/DrivingCamera.h"

namespace lh {

namespace {

const char* presetName(RenderQuality::Preset p) {
    switch (p) {
    case RenderQuality::Preset::Low:
        return "low";
    case RenderQuality::Preset::Default:
        return "default";
    case RenderQuality::Preset::High:
        return "high";
    case RenderQuality::Preset::Custom:
        break;
    }
    return "custom";
}

double msSince(FrameBench::Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(FrameBench::Clock::now() - t).count();
}

bool drivingView(Engine* e) {
    Camera* cam = e ? e->findObjectOfType<Camera>() : nullptr;
    auto* drive = cam ? cam->getComponent<DrivingCamera>() : nullptr;
    return drive && drive->enabled();
}

} // namespace

// The widgets-off entry of a preset comes directly before its widgets-on entry; report relies on
// that order to get the cost of the widgets.
FrameBench::FrameBench(int frames) : wanted_(frames), start_(Clock::now()) {
    using P = RenderQuality::Preset;
    for (P p : {P::Low, P::Default, P::High})
        for (bool w : {false, true})
            configs_.push_back({p, w, {}});
    warmup_ = 2;
    frameStart_ = start_;
}

void FrameBench::mark(const char* step) {
    if (!shown_) steps_.push_back({step, msSince(start_)});
}

void FrameBench::beforeFrame(GlRender& gl) {
    frameStart_ = Clock::now();
    if (active()) gl.setQuality(qualityOf(configs_[size_t(config())].preset, gl.quality()));
}

bool FrameBench::afterFrame(Engine* engine, const GlRender& gl) {
    if (!shown_) {
        // Must come before shown_ is set, as mark ignores steps after that.
        mark("first frame shown");
        shown_ = true;
    }
    if (!active()) return false;
    // Such frames do not advance timed_, so they use up neither the warm-up nor the samples.
    if (!drivingView(engine) || gl.stats().instances == 0) return false;
    // Waits for the GL commands to complete, so the time includes the drawing and not just its
    // submission.
    glFinish();
    double ms = msSince(frameStart_);
    Config& c = configs_[size_t(config())];
    // Two warm-up rounds over six configurations: the first 12 counted frames are not stored.
    if (timed_ >= warmup_ * configs_.size()) {
        c.ms.push_back(ms);
        c.instances += gl.stats().instances;
        c.triangles += gl.stats().triangles;
        c.drawCalls += gl.stats().drawCalls;
    }
    ++timed_;
    // Each configuration needs its own wanted_ samples; for 100 that takes at least 612 counted
    // frames, 12 of them warm-up.
    for (const Config& k : configs_)
        if (int(k.ms.size()) < wanted_) return false;
    return true;
}

int FrameBench::report(int width, int height) const {
    std::string line = "startup:";
    double before = 0;
    for (auto& [step, at] : steps_) {
        char part[96];
        // Steps hold times since the start, so steps at 300 and 450 ms print as +300 and +150, and
        // the last one is the total.
        std::snprintf(part, sizeof part, " %s +%.0f ms,", step.c_str(), at - before);
        line += part;
        before = at;
    }
    if (!steps_.empty()) {
        line.pop_back();
        std::printf("%s; %.0f ms in all\n", line.c_str(), steps_.back().second);
    }
    if (!active()) return 0;
    std::ifstream loadavg("/proc/loadavg");
    double l1 = 0, l5 = 0, l15 = 0;
    loadavg >> l1 >> l5 >> l15;
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("bench: %dx%d, LP_NUM_THREADS=%s, load average %.2f %.2f %.2f\n", width, height,
                threads ? threads : "unset", l1, l5, l15);
    bool complete = true;
    double off = 0;
    for (const Config& c : configs_) {
        std::string name =
            std::string(presetName(c.preset)) + " preset, widgets " + (c.widgets ? "on" : "off");
        if (c.ms.empty()) {
            std::printf("bench: %s: no frame was timed (no driving camera drawn)\n", name.c_str());
            complete = false;
            continue;
        }
        std::vector<double> sorted = c.ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double v : sorted)
            sum += v;
        double n = double(sorted.size()), mean = sum / n;
        auto pct = [&](double p) {
            // Rounds to the nearest index: for 100 frames p50 takes index 50, and p99 takes 98
            // (98.51 cut down).
            size_t i = size_t(p * (n - 1) + 0.5);
            return sorted[std::min(i, sorted.size() - 1)];
        };
        std::printf("bench: %s: %zu frames at %dx%d: mean %.2f ms (%.1f fps), p50 %.2f ms, p99 "
                    "%.2f ms, max %.2f ms; %.0f instances, %.0f triangles, %.0f draw calls a frame",
                    name.c_str(), sorted.size(), width, height, mean, 1000.0 / mean, pct(0.5),
                    pct(0.99), sorted.back(), double(c.instances) / n, double(c.triangles) / n,
                    double(c.drawCalls) / n);
        if (c.widgets)
            std::printf("; widgets %+.2f ms\n", mean - off);
        else
            std::printf("\n");
        // Kept for the next pass, where a widgets-on mean of 9 ms after 8 ms without them prints
        // +1.00.
        off = mean;
        complete = complete && int(c.ms.size()) >= wanted_;
    }
    std::fflush(stdout);
    return complete ? 0 : 1;
}

} // namespace lh
