#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lh {

// The debug log. Lines are kept for the runner's dump and for tests; errors are echoed to stderr.
class Log {
  public:
    static void info(std::string_view line);
    static void error(std::string_view line);
    static const std::vector<std::string>& lines();
    static void clear();
    // Echo every line (not only errors) to stderr, for the desktop game and debugging.
    static void setEcho(bool all);
};

// A number as messages show it: shortest form, "2.5", "1e+06".
std::string numberText(float v);

} // namespace lh
