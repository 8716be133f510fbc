#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lh {

// A bad command line, with the one line to print.
struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    bool headless = false;
    std::string scene; // name in the build list or a scene file; empty: the first scene
    std::optional<int> level;
    std::optional<int> mode;
    std::string store;  // empty: the user's data folder
    std::string script; // file of actions
    std::optional<double> seconds;
    std::string dump;      // file for the final state; "-" for standard output
    std::string assets;    // empty: the default assets folder
    bool autoplay = false; // play the level run by the autopilot
    bool help = false;
};

Options parseOptions(const std::vector<std::string>& args); // throws OptionError
const char* usage();

} // namespace lh
