/*
 * Wraps the exports' mutex so that it records its holder, which the fork handlers use to decide
 * whether to take it.
 */
#include "jov/base/TravaExportacoes.hpp"

namespace jov {

void TravaExportacoes::lock() {
  mutex_.lock();
  // The holder is stored after the lock is acquired and cleared before it is released, so only a
  // thread inside the lock is ever recorded.
  dono_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void TravaExportacoes::unlock() {
  dono_.store(std::thread::id(), std::memory_order_relaxed);
  mutex_.unlock();
}

void TravaExportacoes::TravarParaFork() {
  // The flag remembers whether this handler took the lock, so LiberarAposFork releases only a lock
  // it took itself.
  tomadaNoFork_ = dono_.load(std::memory_order_relaxed) != std::this_thread::get_id();
  if (tomadaNoFork_) mutex_.lock();
}

void TravaExportacoes::LiberarAposFork() {
  if (tomadaNoFork_) mutex_.unlock();
  tomadaNoFork_ = false;
}

// A function-local static, constructed on its first call.
TravaExportacoes& Exportacoes() {
  static TravaExportacoes trava;
  return trava;
}

}  // namespace jov
