// Cut events queued between band rows; the output runs each when it
// reaches the event's band position.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/thread/ThreadSafety.hpp"

namespace Palvo::Printer {

struct EngineEvent {
    int kind;           // kFullCut or kPartialCut
    uint32_t position;  // band position of the row start where it runs
};

inline constexpr int kFullCut = 4;
inline constexpr int kPartialCut = 8;

class EventQueue {
public:
    void Push(const EngineEvent& e) {
        platform::LockGuard lock(mutex_);
        events_.push_back(e);
    }
    // Copies the oldest event; false when empty.
    [[nodiscard]] bool Front(EngineEvent& out) const {
        platform::LockGuard lock(mutex_);
        if (events_.empty()) return false;
        out = events_.front();
        return true;
    }
    // How many events from the oldest on run at that position.
    [[nodiscard]] size_t CountAt(uint32_t position) const {
        platform::LockGuard lock(mutex_);
        size_t n = 0;
        while (n < events_.size() && events_[n].position == position) ++n;
        return n;
    }
    // Copies the event `index` places after the oldest; false past the end.
    [[nodiscard]] bool At(size_t index, EngineEvent& out) const {
        platform::LockGuard lock(mutex_);
        if (index >= events_.size()) return false;
        out = events_[index];
        return true;
    }
    void Pop() {
        platform::LockGuard lock(mutex_);
        if (!events_.empty()) events_.pop_front();
    }
    [[nodiscard]] bool Empty() const {
        platform::LockGuard lock(mutex_);
        return events_.empty();
    }
    [[nodiscard]] size_t Size() const {
        platform::LockGuard lock(mutex_);
        return events_.size();
    }
    // Every event's position replaced by moved(position).
    template <class F>
    void Rebase(F moved) {
        platform::LockGuard lock(mutex_);
        for (EngineEvent& e : events_) e.position = moved(e.position);
    }
    void Clear() {
        platform::LockGuard lock(mutex_);
        events_.clear();
    }

    // Held across a fork of the process (Engine::LockForFork).
    void LockForFork() ACQUIRE(mutex_) { mutex_.lock(); }
    void UnlockAfterFork() RELEASE(mutex_) { mutex_.unlock(); }

private:
    // The engine names the mutex to declare the lock order.
    friend class Engine;

    mutable platform::Mutex mutex_;
    std::deque<EngineEvent> events_ GUARDED_BY(mutex_);
};

}  // namespace Palvo::Printer
