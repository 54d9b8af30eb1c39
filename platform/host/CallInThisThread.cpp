#include "platform/host/CallInThisThread.hpp"

namespace platform::host {

namespace {
// Read by a signal handler that interrupted this very thread: a plain int
// that only this thread writes.
thread_local int depth = 0;
}  // namespace

CallInThisThread::CallInThisThread() noexcept { ++depth; }

CallInThisThread::~CallInThisThread() { --depth; }

bool CallInThisThread::Active() noexcept { return depth > 0; }

}  // namespace platform::host
