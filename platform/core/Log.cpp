#include "platform/core/Log.h"

#include <cstdio>

namespace lh {

namespace {
std::vector<std::string>& store() {
    static std::vector<std::string> s;
    return s;
}
bool echoAll = false;
} // namespace

void Log::info(std::string_view line) {
    store().emplace_back(line);
    if (echoAll) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

void Log::error(std::string_view line) {
    store().emplace_back(line);
    std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

const std::vector<std::string>& Log::lines() {
    return store();
}
void Log::clear() {
    store().clear();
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
