#pragma once
// The time zone of the host's local time (the zone Now() and the C
// library's localtime use), named so that a database session can be put in
// it and read it as the C library does: the zone database's name
// ("America/Sao_Paulo"), a POSIX rule ("<-03>3", "EST5EDT,M3.2.0,M11.1.0"),
// or "UTC".
//
// Found as the C library finds the local zone: $TZ when it is set (empty,
// or a colon alone, is UTC; a leading colon is dropped); a path, or a name
// looked up in $TZDIR (else the zone folder), that leads to a zone file is
// that file's zone; any other text is a POSIX rule. Without $TZ,
// /etc/localtime's zone file, and no such file is UTC. A zone file is
// named by its place in the zone folder that the server knows zones by
// (links followed); a copy elsewhere by the name /etc/timezone gives when
// that zone's file has the same bytes; any other by the rule at its end
// (the POSIX rule that zone files of version 2 on carry as their last line,
// which holds the zone's present rules, not its history).
//
// A text the C library does not read as a zone (it then takes UTC) gives
// none rather than a text the server would read otherwise: its numeric
// offsets ("-03") and zone names in other letter cases are its own. Only
// POSIX rules in their plain form are given as they stand: names of three
// letters or more (or "<...>"), offsets of up to 24 hours, transition times
// of up to 167. Files are read through platform/file: regular files only,
// within a bound, so a device or a FIFO in a file's place never makes the
// look wait.

#include <optional>
#include <string>

namespace platform::component {

// Where the zone is looked for.
struct HostZonePlaces {
  const char* tz = nullptr;     // $TZ; nullptr when it is not set
  const char* tzdir = nullptr;  // $TZDIR; nullptr when it is not set
  std::string localtime = "/etc/localtime";
  std::string timezone = "/etc/timezone";  // the file that names the zone
  // The zone folder of the system: where the C library looks up names
  // without $TZDIR, and where the database server finds zones by name.
  std::string zoneFolder = "/usr/share/zoneinfo";
};

// nullopt when the zone cannot be named (a zone file of version 1 copied
// without a naming file, a file that is no zone file, a text the C library
// reads as no zone).
[[nodiscard]] std::optional<std::string> HostTimeZone(const HostZonePlaces& places);

// The same from this process's $TZ and $TZDIR and the system's files.
[[nodiscard]] std::optional<std::string> HostTimeZone();

}  // namespace platform::component
