/*
 * Both logging calls store the line through keep() in one program-wide list, then write to stderr:
 * errors unconditionally, other lines only with echo on.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace lh {

namespace {
struct Store {
    std::vector<std::string> lines;
    size_t dropped = 0;
};
Store& store() {
    static Store s;
    return s;
}
bool echoAll = false;

void keep(std::string_view line) {
    Store& s = store();
    // With 10000 lines held, the next one only raises dropped to 1.
    if (s.lines.size() < Log::kMaxLines)
        s.lines.emplace_back(line);
    else
        ++s.dropped;
}
} // namespace

void Log::info(std::string_view line) {
    keep(line);
    // A string_view need not end in a null, so the precision bounds the read.
    if (echoAll) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

void Log::error(std::string_view line) {
    keep(line);
    std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

const std::vector<std::string>& Log::lines() {
    return store().lines;
}
size_t Log::dropped() {
    return store().dropped;
}
void Log::clear() {
    store().lines.clear();
    store().dropped = 0;
}
void Log::setEcho(bool all) {
    echoAll = all;
}

std::string numberText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

} // namespace lh
