#pragma once
// The host's asynchronous signals blocked on the calling thread for a scope,
// so that a thread the library starts in it (which inherits the mask) never
// runs a handler of the host's.
//
// A host's handler may do anything the host allows itself there (fork,
// write, call the library); run on a library thread it would do so in the
// middle of that thread's work, holding that thread's locks, which the fork
// handlers then wait for. The kernel gives a signal sent to the process to a
// thread that does not block it, so the host's own threads get them all.
// The signals of a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS)
// stay unblocked: they belong to the thread that faults.

#include <signal.h>

namespace platform::host {

class SignalsBlocked {
 public:
  SignalsBlocked() noexcept;
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_{};
  bool blocked_ = false;
};

}  // namespace platform::host
