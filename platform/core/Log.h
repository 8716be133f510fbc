#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

// The debug log. Lines are kept for the runner's dump and for tests; errors are echoed to stderr.
// It keeps the first kMaxLines lines and counts the rest as dropped: the first lines of a run
// usually name the cause, and a game stuck failing must not grow without end.
class Log {
  public:
    static constexpr size_t kMaxLines = 10000;

    static void info(std::string_view line);
    static void error(std::string_view line);
    static const std::vector<std::string>& lines();
    static size_t dropped(); ///< lines not kept since the last clear()
    static void clear();
    // Echo every line (not only errors) to stderr, for the desktop game and debugging.
    static void setEcho(bool all);
};

// A number as messages show it: shortest form, "2.5", "1e+06".
std::string numberText(float v);

} // namespace lh
