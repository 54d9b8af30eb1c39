#pragma once
// A condition variable waited on through the printer layer's clock
// (Clock::WaitFor) and woken only through it (Clock::Notify). A clock that
// moves its time on when everyone waits must count a woken thread as
// running from its wake-up until it waits again, retaking the condition's
// mutex included: a wake-up it did not see would let it move on over a
// thread about to act. Hence no notification of its own.

#include <condition_variable>

namespace Palvo::Printer {

class Clock;

class ClockCondition {
public:
    ClockCondition() = default;
    ClockCondition(const ClockCondition&) = delete;
    ClockCondition& operator=(const ClockCondition&) = delete;

private:
    friend class Clock;  // hands it to its implementations (Clock::Native)
    std::condition_variable cv_;
};

}  // namespace Palvo::Printer
