#pragma once
// The engine's output line: the real printer behind the engine, shared by
// the raster thread, which sends it the band's finished rows a burst at a
// time, and by the device operations the caller forwards (status,
// identification, drawer, panel buttons, port changes).
//
// Output bursts. The rows of one burst and the cuts where it ends are turned
// into the device's Esc/POS bytes once, and the read position moves over
// them only when the device has taken every byte (on a network printer: has
// acknowledged it; on a serial line: sent it down the line). A write that
// stops part-way goes on from that byte on the same link; on a new link (a
// new connection, a serial device that came back) the burst goes again
// whole from its start, so a device never gets half a command followed by
// another. A print is written (the wait for a printed page ends) once its
// last burst is all written to the port; its acknowledgement is waited for
// by the output only. A device operation that comes while a burst is
// part-way, or written but still held back on this side (the printer's
// window full), waits while the device takes its bytes, and gives up once
// it has taken nothing for the device wait; one written whole and only
// unacknowledged does not hold it:
//
//   none --build--> part-way --all written--> unacknowledged --taken--> none
//                      ^  |                          |
//                      +--+ new link: written = 0 <--+
//
// A receipt ends with the burst that carries its cut. That the port took
// the cut (the socket saw it acknowledged, the serial line sent it) does not
// mean that the printer read it: what its own line or the kernel still held
// is lost with a link that breaks. Nor does the printer's reading it mean
// that it printed it: a printer slower than its line holds what it read in
// a buffer that a reset throws away. So each receipt is held, bytes, cut
// and all, until the printer has given two answers: to the status request
// written after its cut (DLE EOT, answered as the printer reads it: it has
// read everything before), which the next burst waits for; and to the
// in-order request written before its cut's feed (the model-name query the
// model's WaitUntilPrinted asks, Driver::InOrderQuery), which the printer
// answers only once it has printed the rows before it. The next receipt
// does not wait for the second: several may be held at once. A new link
// (and on a network printer a new connection, for a receipt the printer
// had not confirmed reading) gets every receipt held again whole, in order,
// each with its cut, and the one begun after them, and each is asked again:
//
//   cut taken --status answered--> read --in-order answer--> released
//       |  ^                        |  ^
//       |  +-- resent whole         |  +-- resent whole (with those after it)
//       +----- new link             +----- new link
//
// The in-order answers come late, amid the status answers and the replies
// to device operations: they are taken out of every read of the port
// (InOrderAnswers, through Driver::inOrderAnswers) by what was asked and in
// what order. A printer that never gives them (kInOrderSilenceMs after it
// read a receipt) or more receipts than kMaxHeldReceipts or kResendLimit
// held release the oldest without them, and the next WaitUntilPrinted says
// that they were not confirmed, until as many answers came after them.
//
// The device mutex (`mutex_`) is the line's one lock; it guards the burst,
// the device and its port object. Who takes it, and why:
// - the raster thread, for one step of the output (OutputToPrinter), so it
//   never holds the device for longer than one write slice (kWriteSliceMs)
//   and a device operation gets in between slices; SendBurst and HoldBack
//   end that step, and the thread lets go of it before it pauses;
// - a forwarded device operation, for its whole length (DeviceUse), so its
//   bytes and its reply are not mixed with a burst; AwaitBoundary lets go of
//   it only inside its wait for the burst's boundary, so the output can go
//   on, and takes it back through the clock (LockMutex): the raster thread
//   may hold it over a wait on the clock (a request's reply, the answer
//   after a cut), and a clock that moves on when everyone waits must see
//   the operation as waiting for it, not as a thread woken and looking;
// - an operation that changes or reads the device's port object or status
//   without writing to the printer (LockDevice: opening, closing, selecting,
//   restoring or resuming the port, the last status, the link poll, the idle
//   close), since the raster thread may be opening that port meanwhile;
// - the band's growth and width change (Rebase, Detach), which move or drop
//   the positions the burst stands for.
// Everything else of the line that touches the burst or the device is
// called with it held (BuildBurst, StepBurst, Taken, NoteProgress,
// MarkWritten, AtBoundary, OpenDevicePort, CloseDevicePort, ReleaseDevice,
// Rebase, BurstEnd) and never takes it itself; the annotations below say
// the same to the compiler. Lock order (declared on the mutexes, see
// Engine.hpp): the band mutex, then the raster thread's mutex, then this
// one, then the engine's activity mutex, then the event queue's.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "korax/printer/Clock.hpp"
#include "korax/printer/ClockCondition.hpp"
#include "korax/printer/InOrderAnswers.hpp"
#include "korax/printer/engine/TickThread.hpp"
#include "platform/thread/ThreadSafety.hpp"

namespace UART {
class Base;
}

namespace Palvo::Printer {

class BandRing;
class Driver;

class OutputLine {
public:
    // Status flags that hold the output back.
    static constexpr int kNotReadyMask = 0x6019E4;
    // The longest the raster thread holds the device mutex for one write.
    static constexpr int64_t kWriteSliceMs = 50;
    // The longest one step of the confirmation waits on the line for the
    // answer's bytes (with the device mutex held), as a request's reply is
    // waited for a slice at a time.
    static constexpr int64_t kAnswerSliceMs = 2;
    // The device wait of an engine whose model gives none.
    static constexpr int64_t kDefaultDeviceWaitMs = 100;
    // The read position of a burst that stands for no rows of the band.
    static constexpr uint32_t kNothingWritten = UINT32_MAX;
    // The most of a receipt's bytes kept for a new link (ResendSinceCut).
    static constexpr size_t kResendLimit = size_t{8} << 20;
    // The most receipts held for their in-order answer at once (HeldReceipt);
    // the oldest past it is released without its answer.
    static constexpr size_t kMaxHeldReceipts = 64;
    // How long a printer that has read a receipt's cut may print without
    // giving any in-order answer owed before the receipts held are
    // released without it (a device that ignores the request).
    static constexpr int64_t kInOrderSilenceMs = 30000;

    // What the line needs of the engine that feeds it, besides the band.
    class Feed {
    public:
        // No raster thread: the output runs on the caller's thread, which
        // neither pauses nor waits for another thread to send.
        [[nodiscard]] virtual bool OnCallerThread() const = 0;
        // Without the device mutex: the last burst went and nothing is left.
        virtual void CaughtUp(int64_t nowMs) = 0;
        // Wakes the callers waiting for the page to be written or drained.
        virtual void Written() = 0;

    protected:
        ~Feed() = default;
    };

    // The line sends the finished rows of `band` to `device`; both, and the
    // feed and the clock, outlive it.
    OutputLine(Driver& device, BandRing& band, Feed& feed, const EngineClock& clock);
    ~OutputLine();
    OutputLine(const OutputLine&) = delete;
    OutputLine& operator=(const OutputLine&) = delete;

    // Holds the device mutex for an operation that does not write to the
    // printer.
    class SCOPED_CAPABILITY LockDevice {
    public:
        explicit LockDevice(OutputLine& line) ACQUIRE(line.mutex_) : lock_(line.LockMutex(), std::adopt_lock) {}
        ~LockDevice() RELEASE() {}

    private:
        platform::LockGuard lock_;
    };

    // Held across a fork of the process (Engine::LockForFork).
    void LockForFork() ACQUIRE(mutex_) { mutex_.lock(); }
    void UnlockAfterFork() RELEASE(mutex_) { mutex_.unlock(); }

    // A forwarded device operation: the device mutex held and the port open
    // for its length, the port released at its end. Ready() is false when a
    // burst stayed part-way for the device wait: the operation must not
    // write (its bytes would land inside a command).
    class SCOPED_CAPABILITY DeviceUse {
    public:
        explicit DeviceUse(OutputLine& line) ACQUIRE(line.mutex_);
        ~DeviceUse() RELEASE();
        DeviceUse(const DeviceUse&) = delete;
        DeviceUse& operator=(const DeviceUse&) = delete;
        [[nodiscard]] bool Ready() const { return ready_; }

    private:
        OutputLine& line_;
        bool ready_ = false;
    };

    // The raster thread's step while rows or a cut wait: `rows` finished
    // rows from the read position, or (cutsOnly) the cuts queued there.
    void OutputToPrinter(uint32_t rows, bool cutsOnly) EXCLUDES(mutex_);
    // No burst has begun (one part-way keeps the line). The raster thread's
    // own view: it alone starts and ends bursts.
    [[nodiscard]] bool Idle() const { return !busy_.load(std::memory_order_acquire); }
    // A device operation waits for the line: the raster thread starts no
    // burst meanwhile.
    [[nodiscard]] bool Wanted() const { return deviceWaiters_.load(std::memory_order_acquire) > 0; }
    // A receipt's cut was taken by the port and the printer has not yet
    // answered the status request after it, or has not yet answered the
    // in-order request of a receipt it was sent: the raster thread steps the
    // line although no rows wait.
    [[nodiscard]] bool Confirming() const { return confirming_.load(std::memory_order_acquire); }
    // Receipts were released without the printer's in-order answer
    // (kMaxHeldReceipts, kInOrderSilenceMs) and it has not since given as
    // many (which, its answers coming in order, tells that they were
    // printed): nothing tells that they were printed. The answers that come
    // late are theirs, not a later receipt's, which stays held meanwhile.
    [[nodiscard]] bool Unconfirmed() const { return releasedUnconfirmed_.load(std::memory_order_acquire); }
    // Closes a port that has been without output for idleMs.
    void CloseIfIdle(int64_t idleMs) EXCLUDES(mutex_);

    // The device pattern, called with the device mutex held. OpenDevicePort
    // opens the device's port when it is closed and tells whether it is
    // open now (a device without a port object counts as open);
    // ReleaseDevice closes it when nothing is left to send, unless it is a
    // network connection.
    [[nodiscard]] bool OpenDevicePort() REQUIRES(mutex_);
    void ReleaseDevice() REQUIRES(mutex_);
    void CloseDevicePort() REQUIRES(mutex_);

    // The band moved every position p to moved(p) (its growth): the burst's
    // end and the written end follow. Device mutex held, so that the move
    // and the band's own are one step for the device operations.
    template <class F>
    void Rebase(F moved) REQUIRES(mutex_) {
        if (burst_.active) burst_.next = moved(burst_.next);
        if (const uint32_t written = writtenUpTo_.load(std::memory_order_acquire); written != kNothingWritten)
            writtenUpTo_.store(moved(written), std::memory_order_release);
    }
    // The band is replaced (a width change): a burst still part-way keeps
    // its bytes (the device has the start of a command), but no longer
    // stands for rows or cuts of a band.
    void Detach() EXCLUDES(mutex_);

    // The read position once the burst written whole to the port has been
    // taken, and the cuts it carries; kNothingWritten while no burst (or
    // one that stands for no rows) is written whole. Lets the frame's wait
    // end without waiting for the acknowledgement.
    [[nodiscard]] uint32_t WrittenUpTo() const { return writtenUpTo_.load(std::memory_order_acquire); }
    [[nodiscard]] size_t WrittenCuts() const { return writtenCuts_.load(std::memory_order_acquire); }
    // When the device last took bytes (the engine's clock).
    [[nodiscard]] int64_t LastProgress() const { return lastProgressMs_.load(std::memory_order_acquire); }
    // The burst's end, when it is active and stands for rows; for the
    // band's invariant check (device mutex held).
    [[nodiscard]] bool BurstEnd(uint32_t& next) const REQUIRES(mutex_);

    // How long a device operation waits, while a burst is part-way, for the
    // device to take more of it (the model's status time-out).
    void SetDeviceWait(int64_t ms) EXCLUDES(mutex_) {
        platform::LockGuard lock(LockMutex(), std::adopt_lock);
        deviceWaitMs_ = ms;
    }

private:
    // Takes the device mutex through the clock: its holder may keep it over
    // a request's wait.
    [[nodiscard]] platform::Mutex& LockMutex() ACQUIRE(mutex_) RETURN_CAPABILITY(mutex_) {
        clock_.Lock(mutex_);
        return mutex_;
    }

    // Before a device operation takes the device mutex: a raster step
    // waiting for it goes first.
    void LetOutputStep() EXCLUDES(mutex_);
    // What the raster thread does once it has let go of the device mutex at
    // the end of a step.
    struct AfterStep {
        int pauseMs = 0;
        bool caughtUp = false;  // the last burst went and nothing is left
        int64_t nowMs = 0;
    };
    // A step of the output with the device mutex held.
    [[nodiscard]] AfterStep Step(uint32_t rows, bool cutsOnly) REQUIRES(mutex_);
    // The next burst's bytes from the ring (or only the cuts at the read
    // position), through the device's capture.
    void BuildBurst(uint32_t rows, bool cutsOnly) REQUIRES(mutex_);
    // One write slice of the burst; moves the read position once the device
    // has taken all of it.
    [[nodiscard]] AfterStep SendBurst() REQUIRES(mutex_);
    // The burst went: the read position moves over its rows, its cuts are
    // done, and what the printer took since the last cut is recorded.
    [[nodiscard]] AfterStep EndBurst() REQUIRES(mutex_);
    // The burst's link was lost after it was written whole, and the port
    // knows the printer had acknowledged all of it.
    [[nodiscard]] bool TakenWhenLost() REQUIRES(mutex_);
    // On a link other than the one the record since the last cut was taken
    // on, the burst starts with that record.
    void ResendSinceCut() REQUIRES(mutex_);
    // The printer answered the status request after the cut: it has read
    // the receipt (which stays held for its in-order answer).
    void Confirmed() REQUIRES(mutex_);
    // Every record is dropped: the port names another printer.
    void DropRecords() REQUIRES(mutex_);
    // Receipts held or a receipt begun, to go again on a new link.
    [[nodiscard]] bool HasRecords() const REQUIRES(mutex_) { return !receipts_.empty() || !sinceCut_.empty(); }
    // The in-order answers matched so far release their receipts.
    void Answered() REQUIRES(mutex_);
    // The held receipts at the front that are done go.
    void ReleaseDone() REQUIRES(mutex_);
    // The oldest held receipts go without their in-order answer.
    void ReleaseUnconfirmed(size_t count) REQUIRES(mutex_);
    // Removes the oldest held receipt; one not printed and read sets
    // `Unconfirmed()` and counts its owed answers as late.
    void ReleaseOldest() REQUIRES(mutex_);
    // Reads what the line holds now (no wait, or up to waitMs), the owed
    // in-order answers taken out and the rest thrown away: nobody else is
    // owed a reply meanwhile.
    void CollectAnswers(int64_t waitMs) REQUIRES(mutex_);
    // Confirming() after a change of the records.
    void UpdateConfirming() REQUIRES(mutex_);
    // The device's port still names the printer the record went to: a new
    // link to it may have lost the receipt, a port moved to another printer
    // never had it.
    [[nodiscard]] bool OnRecordsPrinter() REQUIRES(mutex_);
    // A burst of no rows that carries the unconfirmed receipt again whole
    // (a new link before the printer's answer).
    void BuildResend() REQUIRES(mutex_);
    // A network printer's confirmation: the status request written once on
    // the connection, its four answer bytes read as they come, without a
    // time-out (as a burst the printer takes nothing of waits); true once
    // answered. Each call waits on the line for them at most kAnswerSliceMs,
    // through the port (so on the clock the engine shares with it, which
    // then knows that a port waits for what the printer wrote). Meanwhile
    // the line is at no boundary: a device operation waits the device wait
    // and then does not write.
    [[nodiscard]] bool ConfirmCut() REQUIRES(mutex_);
    // One write slice of the burst and a look at the device's progress;
    // true once the device has taken all of it on the burst's link.
    [[nodiscard]] bool StepBurst() REQUIRES(mutex_);
    // Bytes of the burst the device has taken (written, less what the port
    // still queues).
    [[nodiscard]] size_t Taken() REQUIRES(mutex_);
    // Records the time of progress when the device took more than before,
    // and wakes the device operations waiting.
    [[nodiscard]] bool NoteProgress() REQUIRES(mutex_);
    // Progress, a boundary, a burst gone or a link lost: the device
    // operations waiting look again.
    void Changed() REQUIRES(mutex_);
    // The rows wait: the port is closed, and the thread pauses.
    [[nodiscard]] AfterStep HoldBack() REQUIRES(mutex_);
    // The step had no burst to send (only answers or a confirmation were
    // due): the device is let go, caught up once nothing is held.
    [[nodiscard]] AfterStep NothingToSend() REQUIRES(mutex_);
    // No burst is part-way, or held back by the port, on the current link.
    [[nodiscard]] bool AtBoundary() REQUIRES(mutex_);
    // Waits until the line is at a boundary, the mutex let go of only inside
    // the wait for Changed() and taken back through the clock; false once
    // the device has taken nothing of the burst for the device wait.
    [[nodiscard]] bool AwaitBoundary() REQUIRES(mutex_);
    // The burst is written whole, or no longer.
    void MarkWritten() REQUIRES(mutex_);
    void ClearWritten() { writtenUpTo_.store(kNothingWritten, std::memory_order_release); }
    void Pause(int milliseconds);

    Driver& device_;
    BandRing& band_;
    Feed& feed_;
    const EngineClock& clock_;

    // The engine names the device mutex to declare the lock order.
    friend class Engine;

    // Taken inside the raster thread's mutex (each tick's output).
    platform::Mutex mutex_ ACQUIRED_AFTER(TickThread::mutex_);
    // The burst being sent (the raster thread writes it; device operations
    // read it; a width change detaches it from the ring).
    struct Burst {
        std::string bytes;
        size_t written = 0;    // taken by the port on `link`
        size_t taken = 0;      // of those, taken by the device (last look)
        uint64_t link = 0;
        uint64_t opened = 0;   // the port's open it went on (UART::Base::Opened)
        size_t resent = 0;     // bytes at its start that are the records (held receipts, the one begun)
        size_t resentQueries = 0;  // in-order requests in those
        size_t queries = 0;    // in-order requests in the rest (one before each cut)
        bool owed = false;     // all its requests counted as owed on its link
        uint32_t next = 0;     // the read position once it has gone
        size_t cuts = 0;       // queued events it carries, from the oldest
        bool movesRead = false;
        bool active = false;
        bool boundarySeen = false;  // AtBoundary at the last step
    } burst_ GUARDED_BY(mutex_);
    // Changed() counts in changes_ and notifies deviceFree_, both under
    // changesMutex_ (taken inside mutex_, never the other way), so that a
    // waiter that let go of the device mutex misses no change.
    platform::Mutex changesMutex_;
    uint64_t changes_ GUARDED_BY(changesMutex_) = 0;
    std::atomic<bool> busy_{false};  // burst_.active, for the raster thread's look without the mutex
    std::atomic<int64_t> lastProgressMs_{0};
    std::atomic<uint32_t> writtenUpTo_{kNothingWritten};
    std::atomic<size_t> writtenCuts_{0};
    ClockCondition deviceFree_;  // with changesMutex_: Changed()
    std::atomic<int> deviceWaiters_{0};   // device operations waiting for the mutex or a boundary
    std::atomic<int> outputWaiting_{0};   // a raster step waiting for the mutex
    int64_t deviceWaitMs_ GUARDED_BY(mutex_) = kDefaultDeviceWaitMs;
    // The bytes of the bursts the printer took since the last cut it
    // confirmed, and the link it took them on; false once a receipt grew
    // past kResendLimit (until its cut, which keeps its own burst).
    std::string sinceCut_ GUARDED_BY(mutex_);
    uint64_t sinceCutLink_ GUARDED_BY(mutex_) = 0;
    bool sinceCutWhole_ GUARDED_BY(mutex_) = true;
    // The last receipt's cut went and the printer has not answered the
    // status request after it; the next burst waits for that answer.
    // confirming_ is this or receipts held, for the raster thread's look.
    bool unconfirmed_ GUARDED_BY(mutex_) = false;
    // Receipts whose cut went, oldest first, held until the printer gives
    // the answer to the in-order request written before their cut (it
    // answers that only once it has printed the receipt's rows); they all
    // went on sinceCutLink_, before sinceCut_.
    struct HeldReceipt {
        std::string bytes;
        size_t queries = 0;   // in-order requests it carries
        size_t answered = 0;  // of those, answered
        bool read = false;    // the printer answered a status request after its cut
    };
    std::deque<HeldReceipt> receipts_ GUARDED_BY(mutex_);
    size_t heldBytes_ GUARDED_BY(mutex_) = 0;
    // The in-order answers owed on answersLink_ / answersOpened_, matched in
    // every read of the port (the device's replies through
    // Driver::inOrderAnswers too); answeredAhead_: answers matched for the
    // burst still on its way.
    InOrderAnswers answers_ GUARDED_BY(mutex_);
    uint64_t answersLink_ GUARDED_BY(mutex_) = 0;
    uint64_t answersOpened_ GUARDED_BY(mutex_) = 0;
    size_t answeredAhead_ GUARDED_BY(mutex_) = 0;
    // Answers still owed to receipts released without them, which come
    // before any later receipt's.
    size_t lateAnswers_ GUARDED_BY(mutex_) = 0;
    int64_t lastAnswerMs_ GUARDED_BY(mutex_) = 0;  // an answer came, or one became owed
    std::atomic<bool> releasedUnconfirmed_{false};
    uint64_t sinceCutOpened_ GUARDED_BY(mutex_) = 0;  // the open the record's last burst went on
    // The printer the record went to: the port object and the device it
    // names (its path, its address), which a port change replaces.
    const UART::Base* sinceCutPort_ GUARDED_BY(mutex_) = nullptr;
    std::string sinceCutDevice_ GUARDED_BY(mutex_);
    // ConfirmCut: the request's bytes written on the open askedOpened_, and
    // the answer's bytes read so far.
    size_t askWritten_ GUARDED_BY(mutex_) = 0;
    uint64_t askedOpened_ GUARDED_BY(mutex_) = 0;
    std::string answer_ GUARDED_BY(mutex_);
    std::atomic<bool> confirming_{false};
    std::atomic<bool> awaitingStatus_{false};  // unconfirmed_, for the same look
    int64_t lastOutputMs_ = 0;  // written by the output only
};

}  // namespace Palvo::Printer
