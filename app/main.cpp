/*
 * Parses the command line, refuses option pairs that contradict each other with status 2, then
 * gives the options to the window front-end or the headless runner, whose result becomes the exit
 * status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/HeadlessRunner.h"
#ifdef LONGHAUL_DESKTOP
#include "app/desktop/Desktop.h"
#endif
#include "app/Options.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    lh::Options o;
    try {
        o = lh::parseOptions(args);
    } catch (const lh::OptionError& e) {
        std::fprintf(stderr, "longhaul: %s\n", e.what());
        return 2;
    }
    // Comes before the pair checks, so help with a contradictory pair still prints the usage and
    // returns 0.
    if (o.help) {
        std::fputs(lh::usage(), stdout);
        return 0;
    }
    if (o.headless && o.benchFrames) {
        std::fprintf(stderr, "longhaul: --bench-frames: times the window's frames; not with "
                             "--headless\n");
        return 2;
    }
    if (o.fast && (o.headless || o.benchFrames)) {
        std::fprintf(stderr,
                     "longhaul: --fast: steps and draws the window's frames for "
                     "screenshots; not with %s\n",
                     o.headless ? "--headless" : "--bench-frames");
        return 2;
    }
    if (!o.headless) {
#ifdef LONGHAUL_DESKTOP
        return lh::runDesktop(o);
#else
        // Built without the window's packages: the game plays headless, echoing its log.
        std::fprintf(stderr, "longhaul: no window front-end in this build; running headless\n");
        // Zero counts as unset and becomes 10 here; with --headless this block is skipped and zero
        // is passed on unchanged.
        if (!o.seconds) o.seconds = 10;
        lh::Log::setEcho(true);
#endif
    }
    return lh::runHeadless(o);
}
