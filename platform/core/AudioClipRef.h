#pragma once

#include <string>

namespace lh {

// A component field naming an audio clip; scene files and dumps spell it as the name (or null).
struct AudioClipRef {
    std::string name;

    bool empty() const { return name.empty(); }
};

} // namespace lh
