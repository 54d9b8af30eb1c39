#pragma once
// Replacing a file's whole text at once: written into a new file beside it,
// flushed to disk, then renamed over it, so that a reader sees the old
// text or the new one, never part of it, and a failure leaves the old one
// (or none) and no temporary behind.
//
// The new file is named ".wholefile.PID.N" in the target's folder (PID the
// writing process, N a counter of it), whatever the target's name, and is
// named relative to the folder, so any name the file system takes, and any
// path shorter than the system's limit, can be written. The writer holds an exclusive
// flock on it until it is renamed or removed. A writer killed in between
// leaves it behind; the next write into that folder removes such files
// when they are provably left over: named so, a regular file of this
// process's user, their process no longer running and nobody holding their
// lock. Every other file is left alone.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::file {

// The new file is created with `createMode` less the process's umask and,
// when `mode` is given, set to exactly that mode before it is renamed.
// std::system_error with the errno of the call that failed.
void WriteWholeFile(const std::string& path, std::string_view text, mode_t createMode = 0666,
                    std::optional<mode_t> mode = std::nullopt);

// The same, with `prepare` run on the new file's descriptor once it is made
// and locked, before a byte is written (it may give the file an owner and a
// mode of its own); what it throws ends the write, the new file removed and
// the old one untouched.
void WriteWholeFile(const std::string& path, std::string_view text, mode_t createMode,
                    const std::function<void(int fd)>& prepare);

// The writing process named by a temporary file's name ".wholefile.PID.N";
// nullopt for any other name.
std::optional<pid_t> TemporaryFileWriter(std::string_view name);

}  // namespace platform::file
