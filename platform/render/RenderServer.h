#pragma once

#include <string>

#include "platform/core/Module.h"
#include "platform/math/Vec3.h"

namespace lh {

// Draws the scene and its widgets in the loop's render stage, after late updates, and knows the
// screen they are drawn on.
class RenderServer : public Module {
  public:
    // The current engine's server; throws std::logic_error when it has none.
    static RenderServer& current();

    // Pixels: x wide, y high (z unused).
    virtual Vec3 screenSize() const = 0;

    // Asks for the next drawn frame, widgets included, to be written to `path` (PNG, or PPM when
    // the name ends in .ppm). False when this server draws nothing.
    virtual bool screenshot(const std::string& /*path*/) { return false; }
};

// The headless renderer: a screen of a fixed size and nothing drawn.
class HeadlessRender final : public RenderServer {
  public:
    static constexpr Vec3 kDefaultSize{1280, 720, 0};

    explicit HeadlessRender(Vec3 size = kDefaultSize) : size_(size) {}
    Vec3 screenSize() const override { return size_; }
    void setScreenSize(Vec3 size) { size_ = size; }

  private:
    Vec3 size_;
};

} // namespace lh
