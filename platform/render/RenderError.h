#pragma once

#include <stdexcept>

namespace lh {

// What stops the window's renderer from starting (a bad materials file, a shader that does not
// build), as one line naming what is wrong.
struct RenderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace lh
