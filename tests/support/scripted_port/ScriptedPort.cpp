/*
 * Implements the scripted byte port. Writes copy caller bytes into sent and onLink, and reads move
 * bytes out of input or steps. The public queues writeCounts and readCounts are consumed one entry
 * per cut call through Allowed. The open and dropped flags decide whether a call moves anything,
 * and Reconnect starts a new link while remembering the one it ended.
 */
#include "tests/support/scripted_port/ScriptedPort.hpp"

#include <algorithm>

namespace test_support {

namespace {

// The count a call may move: at most `length`, `limit`, and the script's
// front entry, which the call uses up.
std::size_t Allowed(std::size_t length, std::size_t limit, std::deque<unsigned>& script) {
    std::size_t n = std::min(length, limit);
    // An entry is used up even when it is larger than the count left. For example, length 10,
    // limit 4 and front 9 give 4 and pop the 9.
    if (!script.empty()) {
        n = std::min<std::size_t>(n, script.front());
        script.pop_front();
    }
    return n;
}

}  // namespace

void ScriptedPort::Reconnect() {
    // Saved before NewLink replaces the link, so UnsentWhenLost answers only for the link that was
    // just ended.
    lostLink_ = Link();
    NewLink();
    // The sent member is not cleared: it keeps the bytes of every link.
    onLink.clear();
}

bool ScriptedPort::OpenByName(const char* name) {
    // A null name is recorded as an empty string, because constructing a std::string from a null
    // pointer is undefined.
    openedByName.emplace_back(name != nullptr ? name : "");
    return Open();
}

bool ScriptedPort::Open() {
    openedAt.push_back(portNumber);
    // Reopening clears dropped, so the new link does not close at its first Read.
    dropped = false;
    return open = !deviceAt || deviceAt(portNumber);
}

bool ScriptedPort::Close() {
    ++closes;
    open = false;
    return true;
}

unsigned ScriptedPort::Take(const void* data, unsigned length, bool cut) {
    ++writes;
    if (!open) return 0;
    // An uncut write takes the whole length and leaves writeCounts untouched.
    const auto n = cut ? static_cast<unsigned>(Allowed(length, room, writeCounts)) : length;
    sent.append(static_cast<const char*>(data), n);
    onLink.append(static_cast<const char*>(data), n);
    return n;
}

unsigned ScriptedPort::Write(const void* data, unsigned length) {
    const unsigned n = Take(data, length, !queriesWhole);
    if (open) input += answer;
    return n;
}

unsigned ScriptedPort::WriteSome(const void* data, unsigned length, std::int64_t) {
    // A zero-length call returns before Elapse and Take. It costs no time, uses no writeCounts
    // entry and is not counted in writes.
    if (length == 0) return 0;
    Elapse(writeMs);
    return Take(data, length, true);
}

std::size_t ScriptedPort::Unsent() {
    Elapse(lookMs);
    // The min keeps the unsigned count from wrapping. For example, unsent 3 with drainPerLook 5
    // gives 0.
    unsent -= std::min(unsent, drainPerLook);
    return unsent;
}

std::size_t ScriptedPort::Held() {
    const std::size_t queued = Unsent();
    // Held calls Unsent, so each look also drains and costs lookMs. For example, held 10 with 4
    // queued gives 4.
    return held ? std::min(*held, queued) : queued;
}

void ScriptedPort::Elapse(std::int64_t ms) {
    if (ms > 0 && elapse) elapse(ms);
}

unsigned ScriptedPort::Read(void* buffer, unsigned length) {
    ++reads;
    // The close is counted in closes, and dropped stays set until the next Open.
    if (open && dropped) Close();
    if (!open) return 0;
    const auto n = static_cast<unsigned>(Allowed(length, input.size(), readCounts));
    input.copy(static_cast<char*>(buffer), n);
    input.erase(0, n);
    return n;
}

unsigned ScriptedPort::ReadAll(void* buffer, unsigned length, std::int64_t budgetMs) {
    if (!readAllInSteps) return Base::ReadAll(buffer, length, budgetMs);
    ++readAlls;
    if (steps.empty()) return 0;
    std::string& step = steps.front();
    const auto n = static_cast<unsigned>(std::min<std::size_t>(length, step.size()));
    step.copy(static_cast<char*>(buffer), n);
    step.erase(0, n);
    // A step read in part stays at the front. For example, step "abcd" read with length 3 gives
    // "abc", and the next ReadAll gives "d".
    if (step.empty()) steps.pop_front();
    return n;
}

void ScriptedPort::WaitForInput(std::int64_t remainingMs) {
    if (onWaitForInput) onWaitForInput(remainingMs);
}

}  // namespace test_support
