#include "korax/printer/engine/TickThread.hpp"

#include <chrono>

#include "korax/printer/engine/Engine.hpp"
#include "platform/host/ClassicLocale.hpp"

namespace Palvo::Printer {

TickThread::TickThread() : thread_([this] { Run(); }) {}

TickThread::~TickThread() { Stop(); }

void TickThread::Run() {
    // What the thread formats (a record of a failed connection) is the
    // same whatever locale the host set.
    platform::host::UseClassicLocaleInThisThread();
    while (!stop_.load(std::memory_order_acquire)) {
        {
            platform::LockGuard lock(mutex_);
            if (Engine* e = current_.load(std::memory_order_relaxed)) e->Tick();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TickThread::Stop() {
    Engine* seen = current_.load(std::memory_order_acquire);
    stop_.store(true, std::memory_order_release);
    {
        platform::LockGuard lock(mutex_);
        if (current_.load(std::memory_order_relaxed) == seen)
            current_.store(nullptr, std::memory_order_release);
    }
    if (thread_.joinable()) thread_.join();
}

void TickThread::Activate(Engine* engine) {
    platform::LockGuard lock(mutex_);
    current_.store(engine, std::memory_order_release);
}

void TickThread::Deactivate(Engine* engine) {
    platform::LockGuard lock(mutex_);
    if (current_.load(std::memory_order_relaxed) == engine)
        current_.store(nullptr, std::memory_order_release);
}

Engine* TickThread::Current() {
    platform::LockGuard lock(mutex_);
    return current_.load(std::memory_order_relaxed);
}

}  // namespace Palvo::Printer
