#pragma once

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

class ServiceLog {
  public:
    void record(std::string_view service, std::string_view call, std::string_view detail = {});
    const std::vector<ServiceCall>& calls() const { return calls_; }
    size_t count(std::string_view service, std::string_view call) const;
    void clear() { calls_.clear(); }

  private:
    std::vector<ServiceCall> calls_;
};

} // namespace lh
