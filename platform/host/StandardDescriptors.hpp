#pragma once
// Descriptors 0, 1 and 2 open before a library opens anything of its own.
//
// A host started without them (a daemon that closed them, a service manager
// that gave none) leaves the lowest numbers free, and the next file, socket
// or device the library opens would take one: what anything in the process
// then writes to standard output or error (the library's own messages, a
// tracing line, a message of the C library) would land in a printer
// connection, a report file, the log or a database socket. Each of the three
// that is closed is opened on /dev/null (reading and writing, inherited by the
// host's children as a standard stream is); where /dev/null cannot be opened,
// on the root folder as a path-only descriptor, on which every read and write
// fails, so the number is still taken.

namespace platform::host {

// Call first thing when the library is loaded; never fails.
void OpenStandardDescriptors() noexcept;

}  // namespace platform::host
