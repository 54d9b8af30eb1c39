#include "tools/fake_printer/VirtualClock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>

#include "korax/printer/ClockCondition.hpp"

namespace fake_printer {
namespace {

// A thread in WaitFor whose condition is made true and notified, and whose
// notifier is slow to let go of the condition's mutex: the woken thread
// cannot run yet, and the clock must not take it for a thread that waits.
// The notification comes while it waits, or between its look at the
// condition and its wait (the notifier changes a flag of its own, outside
// the mutex, as the engine's drain state is). Meanwhile the test's thread
// waits on the clock, so that every thread the clock knows is in one of its
// waits: a clock blind to the woken one jumps to the first deadline, ten
// seconds on.
struct WokenCase {
    const char* name;
    bool beforeTheWait;
};

TEST(VirtualClockWakeUps, ANotifiedWaiterHoldsTheTimeUntilItRuns) {
    for (const WokenCase& c : {WokenCase{"while it waits", false}, WokenCase{"before it waits", true}}) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        std::mutex mutex;
        Palvo::Printer::ClockCondition condition;
        std::atomic<bool> done{false};
        std::atomic<bool> looked{false};     // the waiter holds the mutex, in its first look
        std::atomic<bool> notified{false};
        std::atomic<bool> holding{false};    // the notifier holds the mutex, having notified
        std::atomic<int> testLooks{0};
        std::atomic<std::int64_t> skippedWhenWoken{-1};
        bool result = false;

        std::thread waiter([&] {
            clock.Enlist(std::this_thread::get_id());
            std::unique_lock lock(mutex);
            bool first = true;
            result = clock.WaitFor(condition, lock, 10000, [&] {
                const bool now = done.load();
                if (std::exchange(first, false)) {
                    looked = true;
                    if (c.beforeTheWait) {
                        while (!notified) std::this_thread::yield();
                    }
                }
                return now;
            });
            skippedWhenWoken = clock.Skipped();
        });
        // Known to no clock: it stands for a notifier gone on to wait.
        std::thread notifier([&] {
            while (!looked) std::this_thread::yield();
            if (c.beforeTheWait) {
                done = true;
                clock.Notify(condition);
                notified = true;
            }
            // While it waits, the waiter has let go of the mutex.
            std::lock_guard lock(mutex);
            if (!c.beforeTheWait) {
                done = true;
                clock.Notify(condition);
            }
            holding = true;
            // Slow to let go: until the test's thread has waited on the clock
            // (unless the waiter, not fooled, is done already).
            while (testLooks < 2 && skippedWhenWoken < 0) std::this_thread::yield();
        });
        while (!holding) std::this_thread::yield();
        EXPECT_TRUE(clock.WaitUntil([&] {
            ++testLooks;
            return skippedWhenWoken >= 0;
        }, 10000));
        notifier.join();
        waiter.join();
        EXPECT_TRUE(result);
        EXPECT_EQ(skippedWhenWoken, 0);
    }
}

}  // namespace
}  // namespace fake_printer
