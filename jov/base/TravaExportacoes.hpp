#pragma once
// The library's lock: the exports share one report data module, its
// connections and its datasets, and the price lookup's, so they run one at
// a time, whatever threads the host calls them from.
//
// It knows the thread that holds it, for a fork of the process: the fork
// handlers take it so that no export is half-way as the process is copied,
// except when the thread that forks is the one inside the export (a
// signing library or a database driver that forks while the export calls
// it), which would otherwise wait for itself.

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/thread/ThreadSafety.hpp"

namespace jov {

class CAPABILITY("mutex") TravaExportacoes {
 public:
  void lock() ACQUIRE();
  void unlock() RELEASE();

  // Around a fork: taken (unless this thread holds it) before, let go of
  // after, in the parent and in the child, only if taken here. Held from
  // one handler to the other, and only when another thread may hold it,
  // which the analysis cannot follow: both are left out of it.
  void TravarParaFork() NO_THREAD_SAFETY_ANALYSIS;
  void LiberarAposFork() NO_THREAD_SAFETY_ANALYSIS;

 private:
  std::mutex mutex_;  // the capability is the whole object, as platform::Mutex
  std::atomic<std::thread::id> dono_{};
  bool tomadaNoFork_ = false;  // written and read only by the forking thread
};

[[nodiscard]] TravaExportacoes& Exportacoes();

// One export's hold of the lock, for its scope.
class SCOPED_CAPABILITY VezExportacao {
 public:
  explicit VezExportacao(TravaExportacoes& trava) ACQUIRE(trava) : trava_(trava) { trava_.lock(); }
  ~VezExportacao() RELEASE() { trava_.unlock(); }
  VezExportacao(const VezExportacao&) = delete;
  VezExportacao& operator=(const VezExportacao&) = delete;

 private:
  TravaExportacoes& trava_;
};

}  // namespace jov
