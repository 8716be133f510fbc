#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/render/RenderQuality.h"
#include "platform/render/RenderServer.h"

namespace lh {

// What the last frame drew, for the benchmark and tests.
struct RenderStats {
    int drawCalls = 0;
    int instances = 0; ///< mesh renderers drawn in the main view
    int culled = 0;    ///< mesh renderers outside the view
    int shadowCasters = 0;
};

// The window's renderer on OpenGL 3.3 core: the current camera's view of every enabled mesh
// renderer, lit by the scene's sun with a shadow map, over a sky fading into fog; then the
// minimap; then the overlay (the widgets). Objects that share a mesh and a material are drawn
// with one instanced call. Needs a current GL context for its whole life.
class GlRender final : public RenderServer {
  public:
    GlRender();
    ~GlRender() override;

    Vec3 screenSize() const override;
    void setScreenSize(int width, int height);
    void render() override;
    bool screenshot(const std::string& path) override;
    void sceneUnloaded() override;

    // Takes effect from the next frame.
    void setQuality(const RenderQuality& q) { quality_ = q; }
    const RenderQuality& quality() const { return quality_; }

    // Called in the render stage after the scene and the minimap are drawn.
    std::function<void()> overlay;

    // After the overlay is drawn, before the frame is shown: writes a screenshot asked for.
    // False (and a line on stderr) when the file cannot be written.
    bool finishFrame();

    const RenderStats& stats() const { return stats_; }

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    RenderQuality quality_;
    int width_ = 1280, height_ = 720;
    std::string pendingShot_;
};

} // namespace lh
