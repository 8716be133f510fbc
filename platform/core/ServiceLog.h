#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

// Calls made to outside services (adverts, URLs, quit, audio, the vehicle package), recorded for
// tests and the runner's dump.
struct ServiceCall {
    std::string service;
    std::string call;
    std::string detail;
    double time = 0; // unscaled
};

// Keeps the first kMaxCalls calls and counts the rest as dropped, like the debug log.
class ServiceLog {
  public:
    static constexpr size_t kMaxCalls = 10000;

    void record(std::string_view service, std::string_view call, std::string_view detail = {});
    const std::vector<ServiceCall>& calls() const { return calls_; }
    size_t count(std::string_view service, std::string_view call) const;
    size_t dropped() const { return dropped_; }
    void clear() {
        calls_.clear();
        dropped_ = 0;
    }

  private:
    std::vector<ServiceCall> calls_;
    size_t dropped_ = 0;
};

} // namespace lh
