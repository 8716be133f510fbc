#pragma once

#include <string>
#include <string_view>

namespace lh {

// A folder of the XDG layout: the variable's value when it is an absolute path, else
// `underHome` in the home folder ("~/.config"); no trailing slash. Empty when there is no home
// folder either.
std::string userFolder(const char* variable, const char* underHome);

// The name a damaged file of the player's is kept under beside it:
// <path>.corrupt-YYYYMMDD-HHMMSS, with -2, -3, ... when that (or that with `sidecar`) exists.
std::string corruptName(const std::string& path, std::string_view sidecar = {});

} // namespace lh
