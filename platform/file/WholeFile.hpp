#pragma once
// Replacing a file's whole text at once: written into a new file beside it,
// flushed to disk, then renamed over it, so that a reader sees the old
// text or the new one, never part of it, and a failure leaves the old one
// (or none) and no temporary behind.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::file {

// The new file is created with `createMode` less the process's umask and,
// when `mode` is given, set to exactly that mode before it is renamed.
// std::system_error with the errno of the call that failed.
void WriteWholeFile(const std::string& path, std::string_view text, mode_t createMode = 0666,
                    std::optional<mode_t> mode = std::nullopt);

}  // namespace platform::file
