#pragma once
// A file held under an exclusive lock that every process which reads or
// replaces it takes, for one read-change-write of the whole file.
//
// Replacing a file by a rename lets a reader see the old file or the new
// one, but a file that must be rewritten in place (ReplaceFile.hpp: a folder
// that takes no new file, a file with other links, another user's file) is
// seen part-way by a reader, and two such rewrites at once mix their texts.
// Each reader and writer of the file therefore holds this lock from before
// it reads until its new text is in place: no read sees a write part-way,
// and no final file mixes two writes (each read-change-write sees the file
// the one before it left).
//
// The lock is a flock on the file itself (symbolic links followed), taken
// on the file the name names once it is held: a writer that replaced the
// file by a rename while another waited leaves that one to lock the new
// file. The wait is bounded, so that a process that holds the lock and
// never lets go (one stopped in a debugger) stops nobody for good.

#include <chrono>
#include <string>

#include "platform/file/Descriptor.hpp"
#include "platform/file/Folder.hpp"
#include "platform/file/RegularFile.hpp"

namespace platform::file {

enum class LockState {
  Held,        // the lock is held: read and write the file
  Missing,     // no file at the name (nothing to lock; nothing to read)
  TimedOut,    // another process held it past the wait
  Unlockable,  // the file could not be opened at all, or takes no lock
};

class ExclusiveFile {
 public:
  // Locks `name` in `folder`, waiting at most `wait`.
  ExclusiveFile(const Folder& folder, const std::string& name, std::chrono::milliseconds wait);
  ~ExclusiveFile() = default;  // the lock goes with the descriptor
  ExclusiveFile(const ExclusiveFile&) = delete;
  ExclusiveFile& operator=(const ExclusiveFile&) = delete;

  [[nodiscard]] LockState State() const { return state_; }
  [[nodiscard]] bool Held() const { return state_ == LockState::Held; }
  // The locked file, for reading it whole from its start (-1 unless held
  // and readable).
  [[nodiscard]] int ReadFd() const { return readable_ ? fd_.Get() : -1; }
  [[nodiscard]] int Error() const { return error_; }

 private:
  Descriptor fd_;
  LockState state_ = LockState::Unlockable;
  bool readable_ = false;
  int error_ = 0;
};

}  // namespace platform::file
