#pragma once

// The player's small configuration files beside each other in one folder (settings, controls):
// read within a tight bound, kept aside when bad, written whole or not at all.

#include <nlohmann/json.hpp>
#include <string>

namespace lh {

// Bytes a configuration file may have; a larger one is refused whole.
constexpr size_t kConfigFileBytes = 64u << 10;

// $XDG_CONFIG_HOME/longhaul, else ~/.config/longhaul; empty when there is no home folder.
std::string configDir();

struct ConfigRead {
    enum class Status { Missing, Ok, Bad };
    Status status = Status::Missing;
    nlohmann::json value; ///< the parsed file when Ok
    std::string problem;  ///< why it is Bad ("not JSON: ...", "a symbolic link", ...)
};

// Reads a JSON file that must be a regular file (not a link, a folder or a device) of at most
// kConfigFileBytes holding an object. A missing file is Missing, with no problem to tell.
ConfigRead readConfigFile(const std::string& path);

// Renames a bad file to <path>.corrupt-YYYYMMDD-HHMMSS[-n], as the progress store does with
// its own; returns the new name, empty (and `error` set) when it could not be moved.
std::string keepAside(const std::string& path, std::string& error);

// Writes text to a temporary file beside path and renames it over path, so a reader sees the
// old file or the new one, never half of one. Makes missing folders (private to the user).
// False with `error` set when it could not.
bool writeConfigFile(const std::string& path, const std::string& text, std::string& error);

// Moves a bad file aside and returns the one line it gets: "<path>: <problem>: <what happens
// instead> (the file is kept as <name>)".
std::string refuseBadFile(const std::string& path, const std::string& problem,
                          const std::string& instead);

} // namespace lh
