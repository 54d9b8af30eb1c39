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

namespace jov {

class TravaExportacoes {
 public:
  void lock();
  void unlock();

  // Around a fork: taken (unless this thread holds it) before, let go of
  // after, in the parent and in the child, only if taken here.
  void TravarParaFork();
  void LiberarAposFork();

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> dono_{};
  bool tomadaNoFork_ = false;  // written and read only by the forking thread
};

TravaExportacoes& Exportacoes();

}  // namespace jov
