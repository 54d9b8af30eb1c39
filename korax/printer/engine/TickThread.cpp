#include "korax/printer/engine/TickThread.hpp"

#include <chrono>

#include "korax/printer/engine/Engine.hpp"

namespace Palvo::Printer {

TickThread::TickThread() : thread_([this] { Run(); }) {}

TickThread::~TickThread() { Stop(); }

void TickThread::Run() {
    while (!stop_.load(std::memory_order_acquire)) {
        {
            std::lock_guard lock(mutex_);
            if (current_) current_->Tick();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TickThread::Stop() {
    stop_.store(true, std::memory_order_release);
    {
        std::lock_guard lock(mutex_);
        current_ = nullptr;
    }
    if (thread_.joinable()) thread_.join();
}

void TickThread::Activate(Engine* engine) {
    std::lock_guard lock(mutex_);
    current_ = engine;
}

void TickThread::Deactivate(Engine* engine) {
    std::lock_guard lock(mutex_);
    if (current_ == engine) current_ = nullptr;
}

Engine* TickThread::Current() {
    std::lock_guard lock(mutex_);
    return current_;
}

}  // namespace Palvo::Printer
