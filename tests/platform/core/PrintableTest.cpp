/*
 * Checks that printable() turns any text into one line of valid UTF-8, and that isValidUtf8()
 * tells good input from bad.
 */
#include <gtest/gtest.h>

#include "platform/core/Printable.h"

namespace lh::test {
namespace {

TEST(Printable, EscapesWhatWouldSplitOrCorruptALine) {
    struct Case {
        std::string in, out;
        bool utf8;
    };
    // Broken sequences are escaped byte by byte. The last case passes its length of 5, since a
    // plain literal would end at the zero byte.
    const Case cases[] = {
        {"plain/path.json", "plain/path.json", true},
        {"two\nlines", "two\\nlines", true},
        {"tab\tbell\a", "tab\\tbell\\x07", true},
        {"back\\slash", "back\\\\slash", true},
        {"caf\xC3\xA9", "caf\xC3\xA9", true},             // é stays as it is
        {"bad\xFF", "bad\\xFF", false},                   // not UTF-8 at all
        {"cut\xE2\x82", "cut\\xE2\\x82", false},          // truncated sequence
        {"over\xC0\xAF", "over\\xC0\\xAF", false},        // overlong '/'
        {"sur\xED\xA0\x80", "sur\\xED\\xA0\\x80", false}, // a UTF-16 surrogate
        {std::string("nul\0x", 5), "nul\\x00x", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(c.in), c.out) << c.out;
        EXPECT_EQ(isValidUtf8(c.in), c.utf8) << c.out;
        // Must hold even where the input was invalid.
        EXPECT_TRUE(isValidUtf8(printable(c.in))) << c.out;
    }
}

} // namespace
} // namespace lh::test
