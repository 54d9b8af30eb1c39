#pragma once
// The raster thread's watch on the printer: while there is nothing to send
// it asks the printer for its status now and then (every second, every
// 200 ms while the printer says it is not ready), and keeps whether the
// printer answered. Engine::GetStatus reports that link state.

#include <atomic>
#include <cstdint>

namespace Palvo::Printer {

class Engine;

class LinkMonitor {
public:
    static constexpr int64_t kPollIntervalMs = 1000;
    static constexpr int64_t kNotReadyPollIntervalMs = 200;

    explicit LinkMonitor(Engine& engine) : engine_(engine) {}

    // True at once when the link check is switched off or the printer is on
    // the network; otherwise the cached link state, polled again once the
    // interval has passed.
    [[nodiscard]] bool IsReady();
    // Under the device mutex: asks the printer for its status. False when
    // the port cannot be opened or the printer does not answer.
    [[nodiscard]] bool Poll();

    [[nodiscard]] bool LinkState() const { return link_.load(std::memory_order_acquire); }
    void SetLinkState(bool up) { link_.store(up, std::memory_order_release); }
    [[nodiscard]] bool NotReady() const { return notReady_; }
    // The poll interval starts again from now (after output).
    void Restart(int64_t nowMs) { lastPollMs_ = nowMs; }

private:
    Engine& engine_;
    std::atomic<bool> link_{false};
    int64_t lastPollMs_ = 0;  // written by the raster thread only
    bool notReady_ = false;
};

}  // namespace Palvo::Printer
