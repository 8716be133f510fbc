#pragma once

#include <string_view>

namespace lh {

// How a widget's picture meets the stencil buffer that masks write: drawn where the stencil
// value compares to `stencilRef` as `stencilComp` says. The comparisons are numbered as shader
// properties number them (8, always, for a widget under no mask).
struct UiMaterial {
    enum Compare {
        Disabled = 0,
        Never = 1,
        Less = 2,
        Equal = 3,
        LessEqual = 4,
        Greater = 5,
        NotEqual = 6,
        GreaterEqual = 7,
        Always = 8,
    };
    int stencilComp = Always; ///< "_StencilComp"
    int stencilRef = 0;       ///< "_Stencil"

    // Sets an integer property by its shader name; false for a name it does not have (the value
    // of a comparison is limited to the known ones).
    bool setInt(std::string_view property, int value) {
        if (property == "_StencilComp") {
            stencilComp = value < Disabled || value > Always ? Always : value;
            return true;
        }
        if (property == "_Stencil") {
            stencilRef = value & 0xff;
            return true;
        }
        return false;
    }
    // Whether drawing tests the stencil at all.
    bool testsStencil() const { return stencilComp != Always && stencilComp != Disabled; }
    bool operator==(const UiMaterial&) const = default;
};

} // namespace lh
