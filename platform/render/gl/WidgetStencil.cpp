/*
 * Carries the stencil settings of widget drawing through one packed word and turns them into GL
 * state. pack() and unpack() must agree on the bit layout. Both branches of apply() set the test,
 * the operation, the write mask and the colour mask, so none of these lingers from the previous
 * widget.
 */
#include "platform/render/gl/WidgetStencil.h"

#include "platform/render/gl/GlHandles.h"

namespace lh {

std::uintptr_t WidgetStencil::pack() const {
    // Bit 0 is enabled, 1 to 4 compare, 5 to 12 ref, then write, colour and clear. The defaults
    // give 8 << 1 | 1 << 14 = 16400.
    return std::uintptr_t(enabled) | std::uintptr_t(compare & 0xf) << 1 |
           std::uintptr_t(ref & 0xff) << 5 | std::uintptr_t(write) << 13 |
           std::uintptr_t(colour) << 14 | std::uintptr_t(clear) << 15;
}

WidgetStencil WidgetStencil::unpack(std::uintptr_t w) {
    WidgetStencil s;
    s.enabled = w & 1;
    s.compare = int(w >> 1 & 0xf);
    s.ref = int(w >> 5 & 0xff);
    s.write = w >> 13 & 1;
    s.colour = w >> 14 & 1;
    s.clear = w >> 15 & 1;
    return s;
}

void WidgetStencil::apply() const {
    if (clear) {
        // A clear is cut by the scissor, which the widget pass sets per command.
        GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        // glClear obeys the stencil write mask, which an earlier apply() may have left at 0.
        glStencilMask(0xff);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        if (scissor) glEnable(GL_SCISSOR_TEST);
    }
    if (!enabled) {
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0xff);
        glStencilFunc(GL_ALWAYS, 0, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return;
    }
    static constexpr GLenum kFunc[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(kFunc[compare >= 0 && compare <= 8 ? compare : 8], ref, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, write ? GL_REPLACE : GL_KEEP);
    glStencilMask(write ? 0xff : 0);
    GLboolean c = colour ? GL_TRUE : GL_FALSE;
    glColorMask(c, c, c, c);
}

bool WidgetStencil::available() {
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    GLint bits = 0;
    // Framebuffer 0 names its stencil differently from a framebuffer object. A failed query leaves
    // bits at 0.
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER,
                                          bound ? GL_STENCIL_ATTACHMENT : GL_STENCIL,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
    return bits > 0;
}

} // namespace lh
