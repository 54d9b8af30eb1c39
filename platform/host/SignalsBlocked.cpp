#include "platform/host/SignalsBlocked.hpp"

#include <pthread.h>

namespace platform::host {

SignalsBlocked::SignalsBlocked() noexcept {
  sigset_t all;
  ::sigfillset(&all);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) ::sigdelset(&all, fault);
  blocked_ = ::pthread_sigmask(SIG_BLOCK, &all, &previous_) == 0;
}

SignalsBlocked::~SignalsBlocked() {
  // result dropped: fails only on a bad argument
  if (blocked_) (void)::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace platform::host
