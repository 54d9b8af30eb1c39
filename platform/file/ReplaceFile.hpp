#pragma once
// Replacing a file's contents so that a failure leaves the old file whole,
// and a file that is replaced stays the same file to its users: its mode,
// owner, links, extended attributes and access control list are kept.

#include <string>
#include <string_view>

#include "platform/file/Folder.hpp"

namespace platform::file {

// What a symbolic link at the name means to the writer.
enum class Links {
  Follow,  // its target is the file written; the link stays a link
  Refuse,  // nothing is written (a file the program writes on its own)
};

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
  // A symbolic link at the name, and the writer refuses links: neither it
  // nor the file it names was touched.
  SymbolicLink,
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
// old file's owner, group, permission bits and every extended attribute
// (the access control list among them), and renames it over the old one,
// so that a reader sees either the old contents or the new. Where that
// would change the file for its users (the folder takes no new file, the
// file has other hard links, the new file could not be given its owner or
// one of its attributes), it rewrites the file in place: the space is taken
// first, and a write that fails part-way puts the old contents back. Only a
// regular file is written.
//
// The rewrite in place is seen part-way by a reader of the file, and two of
// them at once mix: writers and readers that share a file agree through a
// lock of their own (ExclusiveFile.hpp).
[[nodiscard]] ReplaceResult ReplaceFile(const std::string& path, std::string_view text);

// The same for `name` in `folder`; with Links::Refuse a link at the name
// gives SymbolicLink and writes nothing. A link followed is followed from
// the folder: a relative target is taken in the link's own folder.
[[nodiscard]] ReplaceResult ReplaceFile(const Folder& folder, const std::string& name, std::string_view text,
                                        Links links = Links::Follow);

}  // namespace platform::file
