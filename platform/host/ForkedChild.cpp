/*
 * Keeps the pid of the loading process and compares the current pid against it on each query.
 */
#include "platform/host/ForkedChild.hpp"

#include <unistd.h>

#include <atomic>

namespace platform::host {

namespace {
std::atomic<pid_t> loadingProcess{0};
}  // namespace

void RecordLoadingProcess() noexcept { loadingProcess.store(::getpid(), std::memory_order_relaxed); }

bool InForkedChild() noexcept {
  const pid_t loaded = loadingProcess.load(std::memory_order_relaxed);
  // Zero means nothing recorded, since getpid never returns 0.
  return loaded != 0 && ::getpid() != loaded;
}

}  // namespace platform::host
