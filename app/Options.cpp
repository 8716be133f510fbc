#include "app/Options.h"

#include <charconv>
#include <cmath>

namespace lh {

namespace {

int toInt(const std::string& opt, const std::string& v) {
    int out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (ec != std::errc() || p != v.data() + v.size())
        throw OptionError(opt + ": expected an integer, got \"" + v + "\"");
    return out;
}

double toSeconds(const std::string& opt, const std::string& v) {
    size_t used = 0;
    double d = 0;
    try {
        d = std::stod(v, &used);
    } catch (...) {
        used = 0;
    }
    if (used != v.size() || v.empty() || !std::isfinite(d) || d < 0)
        throw OptionError(opt + ": expected a number of seconds, got \"" + v + "\"");
    return d;
}

} // namespace

const char* usage() {
    return "usage: longhaul [--headless] [--scene NAME|FILE] [--level N] [--mode M] [--store "
           "FILE]\n"
           "                [--script FILE] [--seconds S] [--dump FILE] [--assets DIR] "
           "[--autoplay]\n";
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                throw OptionError(a + ": needs a value");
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
            o.level = toInt(a, value());
        else if (a == "--mode") {
            o.mode = toInt(a, value());
            if (*o.mode != 0 && *o.mode != 1) throw OptionError("--mode: expected 0 or 1");
        } else if (a == "--store")
            o.store = value();
        else if (a == "--script")
            o.script = value();
        else if (a == "--seconds")
            o.seconds = toSeconds(a, value());
        else if (a == "--dump")
            o.dump = value();
        else if (a == "--assets")
            o.assets = value();
        else
            throw OptionError("unknown option \"" + a + "\"");
    }
    return o;
}

} // namespace lh
