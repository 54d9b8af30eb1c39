#include "korax/printer/engine/TickThread.hpp"

#include "korax/printer/engine/Engine.hpp"
#include "platform/host/ClassicLocale.hpp"
#include "platform/host/SignalsBlocked.hpp"

namespace Palvo::Printer {

TickThread::TickThread() {
    // Started with the host's signals blocked, which it keeps: no handler of
    // the host runs on it, in the middle of a tick and under its mutex.
    const platform::host::SignalsBlocked blocked;
    thread_ = std::thread([this] { Run(); });
}

TickThread::~TickThread() { Stop(); }

void TickThread::Run() {
    // What the thread formats (a record of a failed connection) is the
    // same whatever locale the host set.
    platform::host::UseClassicLocaleInThisThread();
    while (!stop_.load(std::memory_order_acquire)) {
        // The pause is on the clock of the engine served, so that a test's
        // clock rules the thread's pace too.
        Clock* clock = &Clock::System();
        {
            platform::LockGuard lock(mutex_);
            if (Engine* e = current_.load(std::memory_order_relaxed)) {
                e->Tick();
                clock = &e->Time().Get();
            }
        }
        clock->Sleep(1);
    }
}

void TickThread::Stop() {
    Engine* seen = current_.load(std::memory_order_acquire);
    stop_.store(true, std::memory_order_release);
    {
        platform::LockGuard lock(mutex_);
        if (current_.load(std::memory_order_relaxed) == seen)
            Serve(nullptr);
    }
    if (thread_.joinable()) thread_.join();
}

void TickThread::Serve(Engine* engine) {
    Engine* old = current_.load(std::memory_order_relaxed);
    if (old == engine) return;
    if (old) old->Time().Get().Dismiss(thread_.get_id());
    if (engine) engine->Time().Get().Enlist(thread_.get_id());
    current_.store(engine, std::memory_order_release);
}

// The callers take the mutex through the engine's clock: a tick holds it
// over the output's waits.
void TickThread::Activate(Engine* engine) {
    engine->Time().Lock(mutex_);
    platform::LockGuard lock(mutex_, std::adopt_lock);
    Serve(engine);
}

void TickThread::Deactivate(Engine* engine) {
    engine->Time().Lock(mutex_);
    platform::LockGuard lock(mutex_, std::adopt_lock);
    if (current_.load(std::memory_order_relaxed) == engine)
        Serve(nullptr);
}

Engine* TickThread::Current() {
    platform::LockGuard lock(mutex_);
    return current_.load(std::memory_order_relaxed);
}

}  // namespace Palvo::Printer
