#include "tools/fake_printer/VirtualClock.hpp"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <cstdio>

namespace fake_printer {

struct VirtualClock::DeviceState {
    std::function<void()> wake;
    std::vector<std::string> claims;
    std::string prefix;  // "host:port<": the connections it has not taken
    bool parked = false;
    bool poked = false;  // Park is not taken once
    std::string reading;
    bool accepting = false;
    std::int64_t until = kNever;
};

struct VirtualClock::Token {
    std::mutex mutex;
    VirtualClock* clock = nullptr;  // null once the clock is gone

    void Leave(std::thread::id thread)
    {
        std::lock_guard lock(mutex);
        if (clock != nullptr)
            clock->Forget(thread);
    }
};

namespace {

[[nodiscard]] std::int64_t SystemMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A thread's memberships: it leaves each clock still there when it ends.
struct Memberships {
    std::vector<std::weak_ptr<VirtualClock::Token>> tokens;
    ~Memberships();
};

// Kept under a key of the threads library, not as a thread_local: the
// first use of a thread_local that has a destructor registers it with the
// C++ runtime, which takes the dynamic loader's lock, and a thread makes
// that first use here with the clock's mutex held, while a host unloading
// the library whose raster thread it is holds the loader's lock and waits
// for the clock's mutex.
[[nodiscard]] Memberships& ThreadMemberships()
{
    static const pthread_key_t key = [] {
        pthread_key_t k;
        if (pthread_key_create(&k, [](void* m) { delete static_cast<Memberships*>(m); }) != 0)
            std::abort();
        return k;
    }();
    auto* m = static_cast<Memberships*>(pthread_getspecific(key));
    if (m == nullptr) {
        m = new Memberships;
        if (pthread_setspecific(key, m) != 0)
            std::abort();
    }
    return *m;
}

// The longest a wait goes without looking again at what it waits for and
// at the clock's time: a jump, and what the printers move, are told at
// once; a device no printer on the clock stands for, and a notification
// that came just before the wait began, are not.
constexpr std::int64_t kLookUs = 1000;
// The same while bytes are on their way to a port that waits for them: the
// kernel hands them on within microseconds, and nothing else can happen.
constexpr std::int64_t kOnTheirWayUs = 50;
// The same on a condition variable of someone else's, whose notification
// the clock cannot make sure to give after the wait has begun.
constexpr std::int64_t kForeignLookUs = 200;
// The furthest a jump goes while a thread waits for a mutex.
constexpr std::int64_t kLockLookUs = 1000;

[[nodiscard]] std::int64_t ToMicros(std::int64_t milliseconds)
{
    return milliseconds >= VirtualClock::kNever / 1000 ? VirtualClock::kNever / 2 : milliseconds * 1000;
}

}  // namespace

VirtualClock::VirtualClock() : token_(std::make_shared<Token>())
{
    token_->clock = this;
    std::lock_guard lock(mutex_);
    standing_ = SystemMicros();
    (void)Enter(kNever);  // result dropped: the test's own thread joins as it starts, with no deadline to miss
    Leave();
    Resume();
}

VirtualClock::~VirtualClock()
{
    std::lock_guard lock(token_->mutex);
    token_->clock = nullptr;
}

Memberships::~Memberships()
{
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& weak : tokens) {
        if (const auto token = weak.lock())
            token->Leave(self);
    }
}

void VirtualClock::Forget(std::thread::id thread)
{
    std::lock_guard lock(mutex_);
    if (const auto it = participants_.find(thread); it != participants_.end())
        Work(it->second, false);
    participants_.erase(thread);
    std::erase(dismissed_, thread);
    Retime();
    TryJump();
}

void VirtualClock::Enlist(std::thread::id thread)
{
    std::lock_guard lock(mutex_);
    std::erase(dismissed_, thread);
    // About to start working.
    if (const auto [it, added] = participants_.try_emplace(thread, Participant{.working = false}); added)
        Work(it->second, true);
}

void VirtualClock::Dismiss(std::thread::id thread)
{
    std::lock_guard lock(mutex_);
    if (const auto it = participants_.find(thread); it != participants_.end())
        Work(it->second, false);
    participants_.erase(thread);
    if (std::find(dismissed_.begin(), dismissed_.end(), thread) == dismissed_.end())
        dismissed_.push_back(thread);
    Retime();
    TryJump();
}

bool VirtualClock::Enter(std::int64_t deadline, std::condition_variable* cv)
{
    const std::thread::id id = std::this_thread::get_id();
    if (std::find(dismissed_.begin(), dismissed_.end(), id) != dismissed_.end())
        return true;
    const auto [entry, added] = participants_.try_emplace(id, Participant{.working = false});
    Participant& self = entry->second;
    if (!self.leavesAtExit) {
        Memberships& memberships = ThreadMemberships();
        std::erase_if(memberships.tokens, [](const auto& t) { return t.expired(); });
        memberships.tokens.push_back(token_);
        self.leavesAtExit = true;
    }
    Work(self, false);
    self.waiting = true;
    self.deadline = deadline;
    self.cv = cv;
    Retime();
    TryJump();
    // A jump it made itself wakes it too.
    return self.waiting;
}

void VirtualClock::Leave()
{
    const auto it = participants_.find(std::this_thread::get_id());
    if (it != participants_.end()) {
        // Its deadline still holds the time until it has decided (Resume
        // or its next wait): a printer's later moment cannot come between
        // its look at the line and its look at the time.
        Participant& p = it->second;
        p.waiting = false;
        p.cv = nullptr;
    }
}

void VirtualClock::Resume()
{
    const auto it = participants_.find(std::this_thread::get_id());
    if (it != participants_.end()) {
        it->second.deadline = kNever;
        Work(it->second, true);
        Retime();
    }
}

std::int64_t VirtualClock::NowLocked() const
{
    if (!flowing_)
        return standing_;
    return std::max(standing_, std::min(SystemMicros() + offset_, limit_));
}

std::int64_t VirtualClock::Limit() const
{
    std::int64_t limit = kNever;
    for (const auto& [thread, p] : participants_)
        limit = std::min(limit, p.deadline);
    for (const DeviceState* d : devices_)
        limit = std::min(limit, d->until);
    return limit;
}

bool VirtualClock::Held() const
{
    for (const DeviceState* d : devices_) {
        if (!d->parked)
            return true;
    }
    return false;
}

void VirtualClock::Retime()
{
    const std::int64_t system = SystemMicros();
    const std::int64_t now = flowing_ ? std::max(standing_, std::min(system + offset_, limit_)) : standing_;
    standing_ = now;
    flowing_ = working_ > 0 && !Held();
    limit_ = Limit();
    offset_ = now - system;  // the time goes on from where it stands
}

void VirtualClock::Work(Participant& p, bool working)
{
    if (p.working == working)
        return;
    p.working = working;
    working_ += working ? 1 : -1;
    Retime();
}

std::int64_t VirtualClock::NowMicros()
{
    std::lock_guard lock(mutex_);
    return NowLocked();
}

std::int64_t VirtualClock::Now()
{
    return NowMicros() / 1000;
}

std::int64_t VirtualClock::Skipped()
{
    std::lock_guard lock(mutex_);
    return skipped_ / 1000;
}

void VirtualClock::Sleep(std::int64_t milliseconds)
{
    std::unique_lock lock(mutex_);
    const std::int64_t deadline = NowLocked() + ToMicros(milliseconds);
    for (std::int64_t left; (left = deadline - NowLocked()) > 0;) {
        if (Enter(deadline) && (left = deadline - NowLocked()) > 0)
            changed_.wait_for(lock, std::chrono::microseconds(left));
        Leave();
    }
    Resume();
}

bool VirtualClock::AwaitDevice(std::string_view line, bool input, std::int64_t milliseconds, DeviceWait wait)
{
    std::string key;
    std::int64_t deadline;
    {
        std::lock_guard lock(mutex_);
        deadline = NowLocked() + ToMicros(milliseconds);
        key = Key(line);
    }
    for (;;) {
        if (wait(0)) {
            std::lock_guard lock(mutex_);
            Resume();
            return true;
        }
        std::unique_lock lock(mutex_);
        Line& l = lines_[key];
        const DeviceState* owner = Owner(key);
        // An answer its printer wrote before the time-out (a printer's
        // moments cannot pass a waiting port's deadline) is on its way in
        // the kernel: the wait ends with it, however late the system hands
        // it on.
        const bool owed = input && owner != nullptr && l.deviceOut != l.hostIn;
        if (NowLocked() >= deadline) {
            if (!owed) {
                Resume();
                return false;
            }
            changed_.wait_for(lock, std::chrono::microseconds(kOnTheirWayUs));
            continue;
        }
        ++(input ? l.readers : l.writers);
        const bool waits = Enter(deadline);
        const std::int64_t left = deadline - NowLocked();
        if (waits && left > 0) {
            // A printer on the clock tells what it moves; a device no printer
            // stands for is looked at again soon.
            const bool onTheirWay = owner == nullptr || (input ? l.deviceOut != l.hostIn : owner->reading == key);
            changed_.wait_for(lock, std::chrono::microseconds(std::min(left, onTheirWay ? kOnTheirWayUs : kLookUs)));
        }
        Line& after = lines_[key];
        --(input ? after.readers : after.writers);
        Leave();
    }
}

bool VirtualClock::WaitFor(Palvo::Printer::ClockCondition& condition, std::unique_lock<std::mutex>& lock,
                           std::int64_t milliseconds, Palvo::Printer::FunctionRef<bool()> done)
{
    std::condition_variable& cv = Native(condition);
    std::int64_t deadline;
    std::uint64_t seen;
    {
        std::lock_guard own(mutex_);
        deadline = NowLocked() + ToMicros(milliseconds);
        seen = notifications_[&cv];
    }
    for (;;) {
        if (done()) {
            std::lock_guard own(mutex_);
            Resume();
            return true;
        }
        std::int64_t left = 0;
        {
            std::lock_guard own(mutex_);
            if (NowLocked() >= deadline) {
                Resume();
                return false;
            }
            // Notified since the look at `done`: the notifier may have made
            // it true just after, and found this thread not yet waiting.
            if (const std::uint64_t count = notifications_[&cv]; count != seen)
                seen = count;
            else
                left = Enter(deadline, &cv) ? deadline - NowLocked() : 0;
        }
        // The one who makes `done` true notifies (Notify), and so does a
        // jump; a thread that notifies cv itself is not seen: hence the short
        // look.
        if (left > 0)
            cv.wait_for(lock, std::chrono::microseconds(std::min(left, kForeignLookUs)));
        std::lock_guard own(mutex_);
        Leave();
        seen = notifications_[&cv];
    }
}

void VirtualClock::Notify(Palvo::Printer::ClockCondition& condition)
{
    std::condition_variable& cv = Native(condition);
    {
        std::lock_guard lock(mutex_);
        ++notifications_[&cv];
        // Woken, each works until it waits again: the system may run it
        // late, and it may find the condition's mutex taken; meanwhile a
        // jump would pass over what it is about to do. Working, not merely
        // looking (as after a jump, which may have woken it already): the
        // time flows, so that a holder of that mutex waiting on the clock
        // still reaches its moment.
        for (auto& [thread, p] : participants_) {
            if (p.cv == &cv && !p.working) {
                p.waiting = false;
                Work(p, true);
            }
        }
    }
    cv.notify_all();
}

void VirtualClock::Lock(std::mutex& mutex)
{
    if (mutex.try_lock())
        return;
    std::unique_lock lock(mutex_);
    struct Resumes {
        VirtualClock& clock;
        ~Resumes() { clock.Resume(); }
    } resumes{*this};
    for (;;) {
        // The clock cannot see when the holder lets go: a jump while this
        // waits goes no further than a moment ahead, as a thread that found
        // the mutex free but was not run at once would see it.
        if (Enter(NowLocked() + kLockLookUs))
            changed_.wait_for(lock, std::chrono::microseconds(kOnTheirWayUs));
        Leave();
        if (mutex.try_lock())
            return;
    }
}

bool VirtualClock::WaitUntil(const std::function<bool()>& done, std::int64_t milliseconds)
{
    std::unique_lock lock(mutex_);
    const std::int64_t deadline = NowLocked() + ToMicros(milliseconds);
    for (;;) {
        lock.unlock();
        const bool holds = done();
        lock.lock();
        if (holds || NowLocked() >= deadline) {
            Resume();
            return holds;
        }
        const std::int64_t left = Enter(deadline) ? deadline - NowLocked() : 0;
        if (left > 0)
            changed_.wait_for(lock, std::chrono::microseconds(std::min(left, kLookUs)));
        Leave();
    }
}

void VirtualClock::Wrote(std::string_view line, std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    LineOf(line).hostOut += bytes;
}

void VirtualClock::Read(std::string_view line, std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    LineOf(line).hostIn += bytes;
    TryJump();
}

const std::string& VirtualClock::Canonical(std::string_view name) const
{
    static const std::string kNone;
    const auto alias = aliases_.find(name);
    return alias != aliases_.end() ? alias->second : kNone;
}

std::string VirtualClock::Key(std::string_view name) const
{
    const std::string& canonical = Canonical(name);
    return canonical.empty() ? std::string(name) : canonical;
}

VirtualClock::Line& VirtualClock::LineOf(std::string_view name)
{
    return lines_[Key(name)];
}

const VirtualClock::DeviceState* VirtualClock::Owner(const std::string& line) const
{
    for (const DeviceState* d : devices_) {
        if (std::find(d->claims.begin(), d->claims.end(), line) != d->claims.end())
            return d;
    }
    return nullptr;
}

bool VirtualClock::Quiet() const
{
    for (const auto& [thread, p] : participants_) {
        if (!p.waiting)
            return false;
    }
    for (const DeviceState* d : devices_) {
        if (!d->parked)
            return false;
    }
    for (const auto& [name, line] : lines_) {
        // An answer on its way to a port that waits for it.
        if (line.readers > 0 && line.deviceOut != line.hostIn)
            return false;
        // The end of the line, on its way to a port that waits on it.
        if (line.hungUp && line.readers + line.writers > 0)
            return false;
        if (const DeviceState* owner = Owner(name)) {
            // Bytes on their way to a printer that reads them, or room on
            // its way to a port that writes to one.
            if (owner->reading == name && (line.hostOut != line.deviceIn || line.writers > 0))
                return false;
            continue;
        }
        // A connection with bytes that a printer taking connections has
        // not taken yet.
        for (const DeviceState* d : devices_) {
            if (d->accepting && !d->prefix.empty() && name.starts_with(d->prefix) && line.hostOut > line.deviceIn)
                return false;
        }
    }
    return true;
}

void VirtualClock::TryJump()
{
    if (!Quiet())
        return;
    std::int64_t target = kNever;
    for (const auto& [thread, p] : participants_)
        target = std::min(target, p.deadline);
    for (const DeviceState* d : devices_)
        target = std::min(target, d->until);
    const std::int64_t now = NowLocked();
    // Nobody waits for a moment, or someone's has come and it will see so.
    if (target == kNever || target <= now)
        return;
    // Quiet: nobody works, the time stands.
    standing_ = target;
    skipped_ += target - now;
    for (DeviceState* d : devices_) {
        if (d->until <= target) {
            d->parked = false;  // it looks again before the next jump
            d->wake();
        }
    }
    Retime();
    Stir();
}

void VirtualClock::Stir()
{
    for (auto& [thread, p] : participants_) {
        if (!p.waiting)
            continue;
        // Until it has looked again, as a thread just woken that has not
        // run yet: without this a jump could follow a jump before anyone
        // saw the first, or come before a waiter saw what a printer did.
        p.waiting = false;
        if (p.cv != nullptr)
            p.cv->notify_all();
    }
    changed_.notify_all();
}

// --- Devices --------------------------------------------------------------

std::unique_ptr<VirtualClock::Device> VirtualClock::AddDevice(std::function<void()> wake)
{
    std::lock_guard lock(mutex_);
    auto* state = new DeviceState;
    state->wake = std::move(wake);
    devices_.push_back(state);
    Retime();
    return std::unique_ptr<Device>(new Device(*this, state));
}

VirtualClock::Device::~Device()
{
    std::lock_guard lock(clock_.mutex_);
    std::erase(clock_.devices_, state_);
    delete state_;
    clock_.Retime();
    clock_.TryJump();
}

void VirtualClock::Device::Claim(const std::string& line, const std::string& alias)
{
    std::lock_guard lock(clock_.mutex_);
    if (std::find(state_->claims.begin(), state_->claims.end(), line) == state_->claims.end())
        state_->claims.push_back(line);
    if (alias.empty())
        return;
    // A line claimed with an alias is a new device (a pseudo-terminal's
    // name is used again once the one before is gone): what was counted on
    // the name before belongs to the line that had it.
    const auto it = clock_.lines_.find(line);
    // A wait on a line counts on the name it began on, to its end.
    Line fresh;
    if (it != clock_.lines_.end())
        fresh.readers = it->second.readers, fresh.writers = it->second.writers;
    clock_.aliases_.erase(alias);
    // Bytes a port moved under the alias before the claim are this line's.
    const auto old = clock_.lines_.find(alias);
    if (old != clock_.lines_.end() && alias != line) {
        fresh.hostOut = std::exchange(old->second.hostOut, 0);
        fresh.hostIn = std::exchange(old->second.hostIn, 0);
    }
    clock_.lines_[line] = fresh;
    clock_.aliases_[alias] = line;
}

void VirtualClock::Device::ClaimPrefix(const std::string& address)
{
    std::lock_guard lock(clock_.mutex_);
    state_->prefix = address + "<";
}

void VirtualClock::Device::Settle(const std::string& line)
{
    std::lock_guard lock(clock_.mutex_);
    Line& l = clock_.LineOf(line);
    l.deviceIn = l.hostOut;
    l.hostIn = l.deviceOut;
    l.hungUp = true;
    clock_.Stir();
}

void VirtualClock::Device::DeviceRead(const std::string& line, std::size_t bytes)
{
    std::lock_guard lock(clock_.mutex_);
    clock_.LineOf(line).deviceIn += bytes;
    // Room for a port that waits for it. The printer is at work: whoever
    // waits for what it does looks again once it parks.
    clock_.changed_.notify_all();
}

void VirtualClock::Device::DeviceWrote(const std::string& line, std::size_t bytes)
{
    std::lock_guard lock(clock_.mutex_);
    clock_.LineOf(line).deviceOut += bytes;
    clock_.changed_.notify_all();  // input for a port that waits for it
}

void VirtualClock::Device::Park(const std::string& reading, bool accepting, std::int64_t until)
{
    std::lock_guard lock(clock_.mutex_);
    if (std::exchange(state_->poked, false))
        return;
    state_->parked = true;
    state_->reading = reading;
    state_->accepting = accepting;
    state_->until = until;
    clock_.Retime();
    // What it did may be what someone waits for: everyone looks again.
    clock_.Stir();
    clock_.TryJump();
}

void VirtualClock::Device::Poke()
{
    std::lock_guard lock(clock_.mutex_);
    state_->parked = false;
    state_->poked = true;
    clock_.Retime();
}

void VirtualClock::Device::Unpark()
{
    std::lock_guard lock(clock_.mutex_);
    state_->parked = false;
    state_->poked = false;  // it is looking now
    state_->until = kNever;
    clock_.Retime();
}

}  // namespace fake_printer
