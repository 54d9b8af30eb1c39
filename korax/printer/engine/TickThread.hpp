// The raster thread: serves one current engine, calling Engine::Tick under
// its mutex about every millisecond. One per library context; it runs from
// the first printer object until the session ends, and Stop (or the
// destructor) joins it before it is freed.
#pragma once

#include <atomic>
#include <thread>

#include "platform/thread/ThreadSafety.hpp"

namespace Palvo::Printer {

class Engine;

class TickThread {
public:
    TickThread();
    ~TickThread();  // Stop
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

    // Sets the stop flag, lets go of the current engine and returns once
    // the thread has left its loop. Calling it again does nothing.
    void Stop();
    [[nodiscard]] bool Stopping() const { return stop_.load(std::memory_order_acquire); }

    // Under the mutex (so never in the middle of a tick): engine becomes the
    // one served / is no longer served when it is the current one.
    void Activate(Engine* engine);
    void Deactivate(Engine* engine);
    [[nodiscard]] Engine* Current();

    // Held across a fork of the process, between the engines' band mutexes
    // and their device mutexes (Engine::LockForFork): the thread is then
    // between two ticks.
    void LockForFork() ACQUIRE(mutex_) { mutex_.lock(); }
    void UnlockAfterFork() RELEASE(mutex_) { mutex_.unlock(); }
    // Whether the thread still serves engine: it is the current one and the
    // thread has not been told to stop. Takes no lock; the renderer's waits
    // use it to end when nothing will drain the band any more.
    [[nodiscard]] bool Serves(const Engine* engine) const {
        return !Stopping() && current_.load(std::memory_order_acquire) == engine;
    }

private:
    // They name the mutex to declare the lock order (Engine.hpp).
    friend class Engine;
    friend class OutputLine;

    void Run();
    // Under the mutex: engine becomes the current one, and the clocks of the
    // old and the new one know the thread's waits leave, and join, them.
    void Serve(Engine* engine) REQUIRES(mutex_);

    // Held for each tick, and while the served engine changes. In the lock
    // order after the served engine's band mutex, before its device mutex.
    platform::Mutex mutex_;
    std::atomic<Engine*> current_{nullptr};  // written under the mutex
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace Palvo::Printer
