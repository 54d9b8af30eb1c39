// The raster thread: serves one current engine, calling Engine::Tick under
// its mutex about every millisecond.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace Palvo::Printer {

class Engine;

class TickThread {
public:
    TickThread();
    ~TickThread();  // Stop
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

    // Returns once the thread has left its loop.
    void Stop();

    // Under the mutex: engine becomes the one served / is no longer served.
    void Activate(Engine* engine);
    void Deactivate(Engine* engine);
    Engine* Current();

private:
    void Run();

    std::mutex mutex_;
    Engine* current_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace Palvo::Printer
