#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/render/RenderQuality.h"
#include "platform/render/RenderServer.h"

namespace lh {

class RenderList;

// What the last frame drew, for the benchmark and tests.
struct RenderStats {
    int drawCalls = 0;
    int instances = 0; ///< mesh instances drawn in the main view
    int triangles = 0; ///< of those instances
    int culled = 0;    ///< mesh instances outside the main view
    int shadowCasters = 0;
    int viewWidth = 0, viewHeight = 0; ///< pixels of the 3D view (the window at render scale)
    int shadowMapSize = 0;             ///< 0: no shadows
};

// The window's renderer on OpenGL 3.3 core. Each frame it builds the scene's RenderList and
// draws it: the shadow map, the current camera's view into a target at the render scale,
// upscaled to the window, the sky behind it, then the minimap at full resolution; then the
// overlay (the widgets). Needs a current GL context for its whole life.
class GlRender final : public RenderServer {
  public:
    GlRender();
    ~GlRender() override;

    // Builds the shaders and reads the materials' looks from `assetsDir` once; throws
    // RenderError with one line naming what is wrong. A renderer not started starts itself at
    // its first frame, with the running engine's assets, and draws nothing when that fails.
    void start(const std::string& assetsDir);

    Vec3 screenSize() const override;
    void setScreenSize(int width, int height);
    void render() override;
    bool screenshot(const std::string& path) override;
    void sceneUnloaded() override;

    // Takes effect from the next frame.
    void setQuality(const RenderQuality& q) { quality_ = q; }
    const RenderQuality& quality() const { return quality_; }
    // The player's choice; the scene's minimap must be on as well for it to show.
    void setMinimapShown(bool on) { minimapShown_ = on; }
    bool minimapShown() const { return minimapShown_; }

    // Draws only the frames a screenshot is asked for (a run that plays faster than it shows).
    bool onlyScreenshots = false;
    bool drawsThisFrame() const { return !onlyScreenshots || !pendingShot_.empty(); }

    // Called in the render stage after the scene and the minimap are drawn.
    std::function<void()> overlay;

    // After the overlay is drawn, before the frame is shown: writes a screenshot asked for.
    // False (and a line on stderr) when the file cannot be written.
    bool finishFrame();

    const RenderStats& stats() const { return stats_; }
    // The list the last frame drew.
    const RenderList& list() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    RenderQuality quality_;
    bool minimapShown_ = true;
    int width_ = 1280, height_ = 720;
    std::string pendingShot_;
};

} // namespace lh
