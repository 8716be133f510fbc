#pragma once

#include <cstdint>

namespace lh {

// The stencil state widgets are drawn with, for masks and cut-outs. It packs into one word so
// that a draw list's callback carries it without a heap block.
struct WidgetStencil {
    bool enabled = false; ///< off: no test, no writes, every colour channel written
    int compare = 8;      ///< as UiMaterial numbers them: 3 equal, 6 not equal, 8 always
    int ref = 0;          ///< 0..255
    bool write = false;   ///< where drawn, the stencil becomes `ref`
    bool colour = true;   ///< colour is written (off for a mask's hidden shape)
    bool clear = false;   ///< the stencil is cleared to 0 first

    std::uintptr_t pack() const;
    static WidgetStencil unpack(std::uintptr_t word);
    bool operator==(const WidgetStencil&) const = default;

    // Sets the GL state (the current context's); the scissor test is kept as it was.
    void apply() const;
    // Whether the bound draw framebuffer has stencil bits to mask with.
    static bool available();
};

} // namespace lh
