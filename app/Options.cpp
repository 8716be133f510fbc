/*
 * Turns the command line into an Options value, or throws an OptionError at the first mistake.
 * parseOptions walks the arguments once, left to right; an option with a value takes the next
 * argument through a local helper, and numbers pass through toInt or toSeconds, which check syntax
 * and range. An option given twice keeps its last value. File and scene names are stored as given,
 * without being looked up here.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>

#include "platform/core/Printable.h"

namespace lh {

namespace {

// An integer in [lo, hi]; the range is checked on the parsed value, so no value overflows.
int toInt(const std::string& opt, const std::string& v, int lo, int hi) {
    long long out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // Two failures get two messages. With a range of 1 to 10, "12" and a number too long for a
    // long long are reported as out of range, while "5x" parses 5, stops before the x and is
    // reported as not an integer.
    if (ec == std::errc::result_out_of_range ||
        (ec == std::errc() && p == v.data() + v.size() && (out < lo || out > hi)))
        throw OptionError(opt + ": expected " + std::to_string(lo) + " to " + std::to_string(hi) +
                          ", got " + inQuotes(v));
    if (ec != std::errc() || p != v.data() + v.size())
        throw OptionError(opt + ": expected an integer, got " + inQuotes(v));
    return static_cast<int>(out);
}

double toSeconds(const std::string& opt, const std::string& v) {
    size_t used = 0;
    double d = 0;
    try {
        d = std::stod(v, &used);
    } catch (...) {
        used = 0;
    }
    // stod stops at the first character it cannot use, so "3s" leaves used at 1 against a size of
    // 2 and is refused. It also accepts "nan" and "inf", hence the isfinite test.
    if (used != v.size() || v.empty() || !std::isfinite(d) || d < 0)
        throw OptionError(opt + ": expected a number of seconds, got " + inQuotes(v));
    if (d > kMaxGameSeconds)
        throw OptionError(opt + ": " + inQuotes(v) + " is longer than the longest run (" +
                          std::to_string(int(kMaxGameSeconds)) + " s)");
    return d;
}

} // namespace

const char* usage() {
    return "usage: longhaul [--headless] [--scene NAME|FILE] [--level N] [--mode M] [--store "
           "FILE]\n"
           "                [--script FILE] [--seconds S] [--dump FILE] [--assets DIR] "
           "[--autoplay]\n"
           "                [--record FILE]\n"
           "                [--status FILE]\n"
           "                [--bench-frames N] [--no-vsync] [--fast]   (window only)\n";
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            // An argument starting with two dashes is taken for the next option, so "--dump
            // --fast" reports a missing value, while the single dash of "--dump -" passes.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                throw OptionError(printable(a) + ": needs a value");
            if (args[i + 1].empty()) throw OptionError(a + ": the value is empty");
            return args[++i];
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--scene")
            o.scene = value();
        else if (a == "--level")
            o.level = toInt(a, value(), kFirstLevel, kLastLevel);
        else if (a == "--mode")
            o.mode = toInt(a, value(), 0, 1);
        else if (a == "--store")
            o.store = value();
        else if (a == "--script")
            o.script = value();
        else if (a == "--seconds")
            o.seconds = toSeconds(a, value());
        else if (a == "--dump")
            o.dump = value();
        else if (a == "--record")
            o.record = value();
        else if (a == "--status")
            o.status = value();
        else if (a == "--assets")
            o.assets = value();
        else if (a == "--bench-frames")
            o.benchFrames = toInt(a, value(), 1, 1000000);
        else if (a == "--no-vsync")
            o.vsync = false;
        else if (a == "--fast")
            o.fast = true;
        else
            throw OptionError("unknown option " + inQuotes(a));
    }
    return o;
}

} // namespace lh
