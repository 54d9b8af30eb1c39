#pragma once
// Whether this process is a child, made by fork, of the process that loaded
// the library.
//
// A child has a copy of the library's memory (its session, its printers,
// its connections) but none of the threads that serve them, and the
// descriptors it inherited are shared with the parent: a printer connection,
// a serial line's lock, a database session. Whatever the child did with
// them would reach the parent's peers under the parent's name. So each
// library records the process it was loaded in and refuses to work in any
// other (the pid differs in every child, whatever made it: fork, vfork,
// clone).

namespace platform::host {

// Records this process as the one the library was loaded in. Call once,
// when the library is loaded.
void RecordLoadingProcess() noexcept;

// True in a process other than the recorded one; false when none was
// recorded (a library linked into a test program).
[[nodiscard]] bool InForkedChild() noexcept;

}  // namespace platform::host
