#pragma once
// Whether the calling thread is inside one of the library's exports.
//
// A fork made on a thread that is inside an export (a signal handler of
// the host that ran in the middle of the call, a callback or a library the
// export calls that forks) must not wait, in the fork handlers, for the
// locks that export holds: that thread would wait for itself. The exports'
// frame marks the thread for the call; the fork handlers ask.

namespace platform::host {

// Marks this thread as inside an export for the scope (nested scopes count).
class CallInThisThread {
 public:
  CallInThisThread() noexcept;
  ~CallInThisThread();
  CallInThisThread(const CallInThisThread&) = delete;
  CallInThisThread& operator=(const CallInThisThread&) = delete;

  // True while a scope is alive on this thread.
  [[nodiscard]] static bool Active() noexcept;
};

}  // namespace platform::host
