#pragma once
// Replacing a file's contents so that a failure leaves the old file whole,
// and a file that is replaced stays the same file to its users: its mode,
// owner and links are kept.

#include <string>
#include <string_view>

namespace platform::file {

enum class Replacement {
  // A new file, written beside the old one, took its place by a rename (or
  // the file did not exist and was created so).
  Replaced,
  // The file itself was rewritten: a new file could not take its place
  // without changing it (the folder cannot take a new file, the file has
  // other hard links, or a new file could not be given its owner).
  RewrittenInPlace,
  // The process may not write the file: it was left as it was.
  Denied,
  // A step failed (a full disk, a device error, a path that names no
  // regular file): the file was left as it was.
  Failed,
};

struct [[nodiscard]] ReplaceResult {
  Replacement how = Replacement::Failed;
  int error = 0;  // the errno of the step that failed

  [[nodiscard]] bool Written() const { return how == Replacement::Replaced || how == Replacement::RewrittenInPlace; }
};

// Writes `text` as the whole file at `path`. A symbolic link is followed:
// its target is updated and the link stays a link. The new contents reach
// the disk (fsync) before the call returns success.
//
// Where it can, the call writes a new file in the target's folder through
// WriteWholeFile (an exclusive temporary that is never a link), gives it the
// old file's owner, group and permission bits, and renames it over the old
// one, so that a reader sees either the old contents or the new. Where that
// would change the file for its users, it rewrites the file in place: the
// space is taken first, and a write that fails part-way puts the old
// contents back. Only a regular file is written.
[[nodiscard]] ReplaceResult ReplaceFile(const std::string& path, std::string_view text);

}  // namespace platform::file
