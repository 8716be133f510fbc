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

// The longest run the runner plays, in seconds of game time: `--seconds` and a script's `at`
// stay within it, so a run always ends.
constexpr double kMaxGameSeconds = 3600;
constexpr int kFirstLevel = 1;
constexpr int kLastLevel = 10;

struct Options {
    bool headless = false;
    std::string scene;        // name in the build list or a scene file; empty: the first scene
    std::optional<int> level; // 1..10
    std::optional<int> mode;  // 0 or 1
    std::string store;        // empty: the user's data folder
    std::string script;       // file of actions
    std::optional<double> seconds;
    std::string dump;      // file for the final state; "-" for standard output
    std::string assets;    // empty: the default assets folder
    bool autoplay = false; // play the level run by the autopilot
    std::string record;    // file for what the player did, as a script; empty: none
    std::string status;    // file rewritten a few times a second with where the run stands
    // Window only: time this many frames once a driving camera is the one drawn, then stop.
    std::optional<int> benchFrames;
    bool vsync = true; // window only; a benchmark runs without it
    // Window only: frames of exactly 1/60 s played as fast as they go, drawn only when a
    // script's screenshot needs one.
    bool fast = false;
    bool help = false;
};

Options parseOptions(const std::vector<std::string>& args); // throws OptionError
const char* usage();

} // namespace lh
