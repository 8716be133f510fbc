#pragma once

#include <stdexcept>

namespace lh {

// The store file cannot be used; the message names the file and the reason, on one line.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace lh
