#pragma once
// The time zone of the host's local time (the zone Now() and the C
// library's localtime use), named so that a database session can be put in
// it: the zone database's name ("America/Sao_Paulo"), a POSIX rule
// ("<-03>3", "EST5EDT,M3.2.0,M11.1.0"), or "UTC".
//
// Found as the C library finds the local zone: $TZ when it is set (empty
// is UTC; ":NAME" and "NAME" are a zone name or a POSIX rule as they stand;
// a path names the zone it leads to inside a "zoneinfo" folder, or else
// gives the rule of that file); without $TZ, /etc/localtime: a link into a
// "zoneinfo" folder names its zone; a copy is named by /etc/timezone when
// that file names a zone, else by the rule at its end (the POSIX rule that
// zone files of version 2 on carry as their last line, which holds the
// zone's present rules, not its history); no such file is UTC.

#include <optional>
#include <string>

namespace platform::component {

// nullopt when the zone cannot be named (a zone file of version 1 copied
// without /etc/timezone, or a file that is no zone file).
std::optional<std::string> HostTimeZone();

// The same from the given places: `tz` the value of $TZ (nullptr when it
// is not set), `localtime` the zone file's path, `timezone` the path of the
// file that names the zone.
std::optional<std::string> HostTimeZone(const char* tz, const std::string& localtime, const std::string& timezone);

}  // namespace platform::component
