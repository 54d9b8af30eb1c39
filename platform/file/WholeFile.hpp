#pragma once
// Replacing a file's whole text at once: written into a new file beside it,
// flushed to disk, then renamed over it and the folder synced, so that a
// reader sees the old text or the new one, never part of it, and a failure
// before the rename leaves the old one (or none) and no temporary behind.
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

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file/Folder.hpp"

namespace platform::file {

// A whole file written as its text is made: the temporary is opened beside
// the target when the writer is made, takes the text as it comes (through a
// buffer of its own, so it never holds the whole), and takes the target's
// place at Commit, flushed to disk. A step that must work on the file
// before anyone sees it under the target's name (a signature appended in
// place) works on TemporaryPath() after Flush(). A writer destroyed without
// its Commit removes its temporary; the target stays as it was.
//
// The new file is created with `createMode` less the process's umask and,
// when `mode` is given, set to exactly that mode before anything is
// written; `prepare`, when given, then runs on the new file's descriptor
// (it may give the file an owner and a mode of its own), and what it throws
// ends the write, the new file removed and the old one untouched.
// std::system_error with the errno of the call that failed.
class WholeFileWriter {
 public:
  explicit WholeFileWriter(const std::string& path, mode_t createMode = 0666, std::optional<mode_t> mode = std::nullopt,
                           const std::function<void(int fd)>& prepare = {});
  // The same for `name` in `folder` (its folder part taken in it).
  WholeFileWriter(const Folder& folder, const std::string& name, mode_t createMode = 0666,
                  std::optional<mode_t> mode = std::nullopt, const std::function<void(int fd)>& prepare = {});
  ~WholeFileWriter();
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  void Write(std::string_view text);
  // What was written so far is in the temporary.
  void Flush();
  // The temporary's path: the target's folder and the temporary's name
  // (as the path it was made from names that folder: for a writer made in
  // a Folder, relative to it).
  [[nodiscard]] std::string TemporaryPath() const;
  // Flushes, syncs and renames the temporary over the target, then syncs
  // the folder, so that the new text is the target's on disk too. Nothing
  // is written after it. A Commit that fails before the rename leaves the
  // target as it was; one whose folder could not be synced after it fails
  // with the new text in place, which a crash may yet undo.
  void Commit();

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;
  void Discard() noexcept;
  std::string folderPath_, name_, temp_, buffer_;
  int folder_ = -1, fd_ = -1;
  bool committed_ = false;
};

// The whole text through a WholeFileWriter.
void WriteWholeFile(const std::string& path, std::string_view text, mode_t createMode = 0666,
                    std::optional<mode_t> mode = std::nullopt);

// The same, with `prepare` run on the new file before a byte is written.
void WriteWholeFile(const std::string& path, std::string_view text, mode_t createMode,
                    const std::function<void(int fd)>& prepare);
void WriteWholeFile(const Folder& folder, const std::string& name, std::string_view text, mode_t createMode,
                    const std::function<void(int fd)>& prepare);

// The writing process named by a temporary file's name ".wholefile.PID.N";
// nullopt for any other name.
[[nodiscard]] std::optional<pid_t> TemporaryFileWriter(std::string_view name);

}  // namespace platform::file
