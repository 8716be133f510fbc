#pragma once

#include <string>
#include <utility>

namespace lh {

// Marks for a scene editor's field inspector, kept as plain values: the game reads none of them.

// A header shown above a field.
struct TovHeader {
    std::string text;
    explicit TovHeader(std::string t) : text(std::move(t)) {}
};

// A smaller header shown above a field.
struct TovSubHeader {
    std::string text;
    explicit TovSubHeader(std::string t) : text(std::move(t)) {}
};

// Shows a field read-only, or disabled, depending on a bool property of the same component.
struct TovReadOnly {
    std::string ConditionPropertyName;
    bool Inverse = false;        ///< read-only when the property is false instead
    bool DisableOnFalse = false; ///< disabled rather than read-only
    TovReadOnly(std::string text, bool inverse, bool disableonfalse)
        : ConditionPropertyName(std::move(text)), Inverse(inverse), DisableOnFalse(disableonfalse) {
    }
};

} // namespace lh
