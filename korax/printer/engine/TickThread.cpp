#include "korax/printer/engine/TickThread.hpp"

#include "korax/printer/engine/Engine.hpp"

namespace Palvo::Printer {

TickThread::TickThread() : thread_([this] { Run(); }) {}

TickThread::~TickThread() { Stop(); }

void TickThread::Run() {
    while (!stop_.load(std::memory_order_acquire)) {
        // The pause is on the clock of the engine served, so that a test's
        // clock rules the thread's pace too.
        Clock* clock = &Clock::System();
        {
            std::lock_guard lock(mutex_);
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
        std::lock_guard lock(mutex_);
        if (current_.load(std::memory_order_relaxed) == seen)
            current_.store(nullptr, std::memory_order_release);
    }
    if (thread_.joinable()) thread_.join();
}

void TickThread::Activate(Engine* engine) {
    std::lock_guard lock(mutex_);
    current_.store(engine, std::memory_order_release);
}

void TickThread::Deactivate(Engine* engine) {
    std::lock_guard lock(mutex_);
    if (current_.load(std::memory_order_relaxed) == engine)
        current_.store(nullptr, std::memory_order_release);
}

Engine* TickThread::Current() {
    std::lock_guard lock(mutex_);
    return current_.load(std::memory_order_relaxed);
}

}  // namespace Palvo::Printer
