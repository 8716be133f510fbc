/*
 * Appends calls to outside services to a capped list and counts those that match a service and
 * call by scanning it.
 */
#include "platform/core/ServiceLog.h"

#include "platform/core/Engine.h"

namespace lh {

void ServiceLog::record(std::string_view service, std::string_view call, std::string_view detail) {
    if (calls_.size() >= kMaxCalls) {
        ++dropped_;
        return;
    }
    // Without an engine there is no clock, so the call is stamped 0.
    double t = Engine::exists() ? Engine::current().time.unscaledTime : 0;
    calls_.push_back({std::string(service), std::string(call), std::string(detail), t});
}

size_t ServiceLog::count(std::string_view service, std::string_view call) const {
    size_t n = 0;
    for (auto& c : calls_)
        if (c.service == service && c.call == call) ++n;
    return n;
}

} // namespace lh
