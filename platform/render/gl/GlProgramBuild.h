#pragma once

#include <string>
#include <string_view>

#include "platform/render/gl/GlHandles.h"

namespace lh {

// Compiles and links a GLSL program. One that does not compile or link throws RenderError
// "shader NAME: the vertex stage does not compile: FIRST LINE OF THE GL LOG".
GlProgram buildProgram(std::string_view name, const std::string& vertex,
                       const std::string& fragment);

} // namespace lh
