// The output line: bursts of the band's rows to the printer, and the device
// operations between them.
#include "korax/printer/engine/OutputLine.hpp"

#include <algorithm>
#include <cstring>

#include "korax/printer/Driver.hpp"
#include "korax/printer/engine/BandRing.hpp"
#include "korax/printer/ports/UartBase.hpp"

namespace Palvo::Printer {

OutputLine::OutputLine(Driver& device, BandRing& band, Feed& feed, const EngineClock& clock)
    : device_(device), band_(band), feed_(feed), clock_(clock) {
    lastOutputMs_ = clock_.Now();
    lastProgressMs_.store(lastOutputMs_, std::memory_order_release);
    // The device's replies are read through the answers the line is owed
    // (under the device mutex, as every device operation).
    device_.inOrderAnswers = &answers_;
}

OutputLine::~OutputLine() { device_.inOrderAnswers = nullptr; }

// --- The device pattern (device mutex held) ----------------------------------

bool OutputLine::OpenDevicePort() {
    UART::Base* port = device_.port;
    if (!port) return true;  // a device that writes elsewhere (tests, capture)
    if (port->IsClosed()) (void)port->Open();  // result dropped: read back from the port below
    return !port->IsClosed();
}

void OutputLine::CloseDevicePort() {
    // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
    if (UART::Base* port = device_.port) (void)port->Close();
}

void OutputLine::ReleaseDevice() {
    UART::Base* port = device_.port;
    // A serial port stays open for the status request that confirms a cut,
    // and for the in-order answers owed (a closed line loses them).
    if (port && band_.IsIdle() && !unconfirmed_ && receipts_.empty() && port->GetType() != UART::kTypeNetwork)
        (void)port->Close();  // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
}

OutputLine::DeviceUse::DeviceUse(OutputLine& line) : line_(line) {
    // Counted before the lock, so that the raster thread lets the operation
    // in before it starts another burst.
    line_.deviceWaiters_.fetch_add(1, std::memory_order_acq_rel);
    line_.LetOutputStep();
    (void)line_.LockMutex();  // result dropped: the mutex is the member's, held until the destructor
    try {
        (void)line_.OpenDevicePort();  // result dropped: tried again after the wait (below)
        ready_ = line_.AwaitBoundary();
        // The wait may have found the connection broken: connect again for it.
        // result dropped: a port that stays closed fails the operation's own writes and reads.
        if (ready_) (void)line_.OpenDevicePort();
    } catch (...) {
        line_.deviceWaiters_.fetch_sub(1, std::memory_order_acq_rel);
        line_.mutex_.unlock();
        throw;
    }
    line_.deviceWaiters_.fetch_sub(1, std::memory_order_acq_rel);
}

OutputLine::DeviceUse::~DeviceUse() {
    // The operation's reads may have taken in-order answers out.
    line_.Answered();
    line_.ReleaseDevice();
    line_.mutex_.unlock();
}

void OutputLine::LetOutputStep() {
    // A raster step waiting for the device mutex (a burst on its way, the
    // status request after a cut) goes first: operations one after another
    // would otherwise keep it from the line, and a burst the printer took
    // would not be known taken, nor a cut known read, until the link it
    // went on is gone.
    if (outputWaiting_.load(std::memory_order_acquire) == 0) return;
    platform::UniqueLock changes(changesMutex_);
    const uint64_t seen = changes_;
    // result dropped: a turn at most; the operation goes on either way.
    (void)clock_.WaitFor(deviceFree_, changes.Native(), kWriteSliceMs, [&]() NO_THREAD_SAFETY_ANALYSIS {
        return changes_ != seen || outputWaiting_.load(std::memory_order_acquire) == 0;
    });
}

void OutputLine::CloseIfIdle(int64_t idleMs) {
    if (clock_.Now() - lastOutputMs_ <= idleMs) return;
    platform::LockGuard lock(LockMutex(), std::adopt_lock);
    // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
    if (device_.port && !device_.port->IsClosed()) (void)device_.port->Close();
}

void OutputLine::Detach() {
    platform::LockGuard lock(LockMutex(), std::adopt_lock);
    burst_.movesRead = false;
    burst_.cuts = 0;
    ClearWritten();
}

bool OutputLine::BurstEnd(uint32_t& next) const {
    if (!burst_.active || !burst_.movesRead) return false;
    next = burst_.next;
    return true;
}

void OutputLine::Pause(int milliseconds) {
    if (!feed_.OnCallerThread()) clock_.Sleep(milliseconds);
}

// --- Bursts ------------------------------------------------------------------

// A port that does not open, a serial printer whose status cannot be read
// or that is not ready, and a device that takes no more hold the rows back
// in the ring: the next step tries again.
void OutputLine::OutputToPrinter(uint32_t rows, bool cutsOnly) {
    // Between bursts the line is free: a device operation waiting for it
    // goes first (unless the answer after a cut is still to be read, which
    // the operation waits for; in-order answers owed are read through it).
    if (Idle() && !awaitingStatus_.load(std::memory_order_acquire) && Wanted()) {
        Pause(1);
        return;
    }
    outputWaiting_.fetch_add(1, std::memory_order_acq_rel);
    platform::UniqueLock lock(LockMutex(), std::adopt_lock);
    outputWaiting_.fetch_sub(1, std::memory_order_acq_rel);
    Changed();  // an operation letting this step go first may go after it
    const AfterStep after = Step(rows, cutsOnly);
    lock.unlock();
    if (after.caughtUp) feed_.CaughtUp(after.nowMs);
    Pause(after.pauseMs);
}

OutputLine::AfterStep OutputLine::Step(uint32_t rows, bool cutsOnly) {
    if (!OpenDevicePort()) return HoldBack();
    UART::Base* port = device_.port;
    // The in-order answers that came, before a write finds the link gone
    // with them.
    if (port && answers_.Due() > 0 && !(unconfirmed_ && askWritten_ > 0)) CollectAnswers(-1);
    if (port && port->IsClosed() && !OpenDevicePort()) return HoldBack();
    if (burst_.active && port && port->Link() != burst_.link) {
        // The link was lost (and made again) between steps: a burst the
        // printer had acknowledged whole went, any other goes again whole.
        if (TakenWhenLost()) return EndBurst();
        burst_.written = 0;
        burst_.taken = 0;
        ClearWritten();
    }
    if (!burst_.active || burst_.written == 0) {
        // At a command boundary. A cut the printer has not confirmed is
        // asked after on the link that carried it; on another link the
        // held receipts and the one begun go again whole first. A serial
        // printer is asked whether it is ready before each burst: that one
        // answer confirms a cut too. What was taken by the printer the port
        // named before a port change is that printer's: it is not printed
        // again on this one.
        if (HasRecords() && !OnRecordsPrinter()) DropRecords();
        // The answers a read took out since (a serial status request's, a
        // device operation's) release their receipts before a new link
        // decides what goes again.
        Answered();
        const bool network = port && port->GetType() == UART::kTypeNetwork;
        const bool newLink = port && port->Link() != sinceCutLink_;
        const bool reconnected = network && port->Opened() != sinceCutOpened_;
        if (reconnected && !newLink) {
            // A connection of the same link made again (this side closed the
            // last one): the printer read to its end what it had read before
            // and prints it; the answers owed on it are gone with it. The
            // receipts it confirmed reading are released, the one it had not
            // goes again.
            // Without their in-order answers, which cannot come on this
            // connection: nothing says they were printed until the printer
            // answers on it, which it does only after printing what it read
            // before.
            while (!receipts_.empty() && receipts_.front().read) ReleaseOldest();
            lateAnswers_ = 0;
            UpdateConfirming();
        }
        const bool resend = port && ((!receipts_.empty() && (newLink || reconnected)) || (!sinceCut_.empty() && newLink));
        const bool confirm = unconfirmed_ && !resend;
        // The resent records end with a held receipt's cut: asked again
        // after it.
        if (resend) unconfirmed_ = !receipts_.empty();
        const bool serial = port && !network;
        if (confirm && port && !serial && !ConfirmCut()) {
            // Not answered yet: the next step looks again (this one waited
            // on the line).
            ReleaseDevice();
            return AfterStep{0};
        }
        if (!burst_.active && !resend && rows == 0 && !cutsOnly && !confirm) {
            // Only in-order answers are owed: waited for on the line, which
            // also finds a link that went.
            if (port && !receipts_.empty()) CollectAnswers(kAnswerSliceMs);
            return NothingToSend();
        }
        if (serial) {
            Status status;
            if (!device_.GetStatus(status)) return HoldBack();
            if (confirm) Confirmed();
            Answered();
            if ((status.flags & kNotReadyMask) != 0) return HoldBack();
        } else if (confirm && !port) {
            Confirmed();  // a device without a port has taken it all
        }
        if (!burst_.active) {
            if (resend) {
                BuildResend();
            } else if (rows == 0 && !cutsOnly) {
                // Only the confirmation was due.
                return NothingToSend();
            } else {
                BuildBurst(rows, cutsOnly);
            }
        }
        if (resend) ResendSinceCut();
        if (port && (resend || port->Link() != answersLink_ || (network && port->Opened() != answersOpened_))) {
            // What was owed on another link or connection (or before the
            // resend) never comes: the resent receipts are owed their
            // answers again.
            answers_.Restart();
            answeredAhead_ = 0;
            lateAnswers_ = 0;
            // Read and printed, or not, on the new link: asked again there.
            for (HeldReceipt& r : receipts_) {
                r.answered = 0;
                r.read = false;
            }
            answersLink_ = port->Link();
            answersOpened_ = port->Opened();
            char stale[256];
            while (answers_.Take(stale, sizeof stale) > 0) {
            }
            burst_.owed = false;
        }
        if (!burst_.owed) {
            if (answers_.Due() == 0) lastAnswerMs_ = clock_.Now();
            answers_.Owe(burst_.resentQueries + burst_.queries);
            burst_.owed = true;
        }
        UpdateConfirming();
        ClearWritten();
        burst_.link = port ? port->Link() : 0;
        burst_.opened = port ? port->Opened() : 0;
        lastProgressMs_ = clock_.Now();
    }
    return SendBurst();
}

bool OutputLine::TakenWhenLost() {
    UART::Base* port = device_.port;
    return port && burst_.written == burst_.bytes.size() && port->UnsentWhenLost(burst_.link) == std::size_t{0};
}

void OutputLine::ResendSinceCut() {
    // A new link: the printer may have thrown away what it took since the
    // last receipt it answered in order for (a reset, a device that went
    // away with its buffer). It gets all of it again before the burst, in
    // order, each held receipt with its cut, so that every receipt is whole.
    std::string records;
    records.reserve(heldBytes_ + sinceCut_.size());
    size_t queries = 0;
    for (const HeldReceipt& r : receipts_) {
        records += r.bytes;
        queries += r.queries;
    }
    records += sinceCut_;
    burst_.bytes.replace(0, burst_.resent, records);
    burst_.resent = records.size();
    burst_.resentQueries = queries;
}

bool OutputLine::OnRecordsPrinter() {
    return device_.port == sinceCutPort_ && device_.GetPortDescription() == sinceCutDevice_;
}

void OutputLine::Confirmed() {
    askWritten_ = 0;
    unconfirmed_ = false;
    // The answer came after every cut sent: each receipt held was read.
    for (HeldReceipt& r : receipts_) r.read = true;
    lastAnswerMs_ = clock_.Now();
    ReleaseDone();
}

void OutputLine::ReleaseDone() {
    // A receipt goes once the printer has printed its rows (its in-order
    // answer; a model without one has none to give) and read its cut (the
    // status answer after it), and every receipt before it has gone.
    while (!receipts_.empty() && receipts_.front().answered >= receipts_.front().queries &&
           receipts_.front().read)
        ReleaseOldest();
    UpdateConfirming();
}

void OutputLine::ReleaseOldest() {
    // The only way a held receipt leaves the line. One that goes before the
    // printer has printed its rows and read its cut is not confirmed: the
    // wait for the last printing says so until the printer has given its
    // owed answers since (or, where they can no longer come, the next one).
    // A device without the in-order request gives no answer that could
    // clear it: its receipts are known read at most.
    HeldReceipt& oldest = receipts_.front();
    if (oldest.queries > 0 && (oldest.answered < oldest.queries || !oldest.read)) {
        // Its answers may still come: they are not a later receipt's.
        lateAnswers_ += oldest.queries - oldest.answered;
        releasedUnconfirmed_.store(true, std::memory_order_release);
    }
    heldBytes_ -= oldest.bytes.size();
    receipts_.pop_front();
}

void OutputLine::DropRecords() {
    askWritten_ = 0;
    unconfirmed_ = false;
    // Taken by a printer the port no longer names: its answers never come
    // here, and the next answer of the printer now named clears the flag.
    while (!receipts_.empty()) ReleaseOldest();
    sinceCut_.clear();
    sinceCutWhole_ = true;
    answers_.Restart();
    answeredAhead_ = 0;
    lateAnswers_ = 0;
    char stale[256];
    while (answers_.Take(stale, sizeof stale) > 0) {
    }
    UpdateConfirming();
}

void OutputLine::UpdateConfirming() {
    confirming_.store(unconfirmed_ || !receipts_.empty(), std::memory_order_release);
    awaitingStatus_.store(unconfirmed_, std::memory_order_release);
}

void OutputLine::Answered() {
    size_t n = answers_.TakeAnswered() + answeredAhead_;
    if (n == 0) return;
    lastAnswerMs_ = clock_.Now();
    // The first are those of receipts already released without them.
    const size_t late = std::min(n, lateAnswers_);
    lateAnswers_ -= late;
    n -= late;
    // As many answers as receipts were released without theirs: the
    // printer has printed every one of them.
    if (lateAnswers_ == 0) releasedUnconfirmed_.store(false, std::memory_order_release);
    // In order: each answer is the oldest receipt's still owed one.
    for (HeldReceipt& r : receipts_) {
        const size_t take = std::min(n, r.queries - r.answered);
        r.answered += take;
        n -= take;
        if (n == 0) break;
    }
    answeredAhead_ = n;  // the burst on its way: its receipt is not held yet
    ReleaseDone();
    Changed();
}

void OutputLine::ReleaseUnconfirmed(size_t count) {
    for (; count > 0 && !receipts_.empty(); --count) ReleaseOldest();
    UpdateConfirming();
}

void OutputLine::CollectAnswers(int64_t waitMs) {
    UART::Base* port = device_.port;
    char bytes[256];
    // Everything the line holds now (bounded, for a device that never stops
    // sending), then, when asked to, one wait for more.
    for (size_t n = 0, k; n < 65536 && (k = ReadAround(*port, &answers_, bytes, sizeof bytes, -1)) > 0;) n += k;
    if (waitMs >= 0 && answers_.Due() > 0 && !port->IsClosed())
        (void)ReadAround(*port, &answers_, bytes, sizeof bytes, waitMs);  // result dropped: not owed, thrown away
    while (answers_.Take(bytes, sizeof bytes) > 0) {
    }
    Answered();
    // A printer that has read every receipt held and prints without ever
    // answering (it ignores the request) holds nothing for ever.
    if (!receipts_.empty() && !unconfirmed_ && clock_.Now() - lastAnswerMs_ >= kInOrderSilenceMs)
        ReleaseUnconfirmed(receipts_.size());
}

OutputLine::AfterStep OutputLine::NothingToSend() {
    AfterStep after;
    after.nowMs = clock_.Now();
    after.caughtUp = band_.IsIdle() && receipts_.empty();
    ReleaseDevice();
    Changed();
    return after;
}

bool OutputLine::ConfirmCut() {
    // DLE EOT 1 to 4: answered by every model, as it reads the request.
    static constexpr char kRequest[] = "\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04";
    constexpr size_t kRequestSize = sizeof kRequest - 1;
    constexpr size_t kAnswerSize = 4;
    UART::Base* port = device_.port;
    if (askedOpened_ != port->Opened()) {
        // A connection not asked on yet: what came before is no answer.
        askWritten_ = 0;
        askedOpened_ = port->Opened();
    }
    if (askWritten_ == 0) {
        char stale[256];
        for (size_t n = 0, k; n < 65536 && (k = ReadAround(*port, &answers_, stale, sizeof stale, -1)) > 0;) n += k;
        Answered();
        answer_.clear();
        // What is held as an owed answer's start came before the request.
        answers_.AgeHeld();
    }
    if (askWritten_ < kRequestSize) {
        askWritten_ += port->Write(kRequest + askWritten_, static_cast<unsigned>(kRequestSize - askWritten_));
        lastProgressMs_.store(clock_.Now(), std::memory_order_release);
        if (askWritten_ < kRequestSize) return false;
    }
    // Waited for on the line, not polled between pauses: a pause is a wait
    // for nothing, on which a clock that moves on when everyone waits would
    // pass over an answer still on its way.
    char buffer[kAnswerSize];
    // The in-order answers owed may come before or after it: they are taken
    // out by what was asked, in order.
    const unsigned n =
        ReadAround(*port, &answers_, buffer, static_cast<unsigned>(kAnswerSize - answer_.size()), kAnswerSliceMs);
    Answered();
    for (unsigned k = 0; k < n; ++k) {
        // A real-time status byte: bits 0 and 7 clear, bits 1 and 4 set.
        if ((static_cast<uint8_t>(buffer[k]) & 0x93) != 0x12) {
            // No answer of the request's form: asked again at the next step.
            askWritten_ = 0;
            return false;
        }
    }
    answer_.append(buffer, n);
    if (answer_.size() < kAnswerSize) return false;
    answer_.clear();
    Confirmed();
    Changed();  // the device operations waiting for the boundary
    return true;
}

void OutputLine::BuildResend() {
    burst_.bytes.clear();
    burst_.written = 0;
    burst_.taken = 0;
    burst_.resent = 0;
    burst_.resentQueries = 0;
    burst_.queries = 0;
    burst_.owed = false;
    burst_.boundarySeen = false;
    burst_.cuts = 0;
    burst_.movesRead = false;  // its rows and cut have left the band
    burst_.active = true;
    busy_.store(true, std::memory_order_release);
}

OutputLine::AfterStep OutputLine::HoldBack() {
    CloseDevicePort();
    ReleaseDevice();
    return AfterStep{50};
}

void OutputLine::BuildBurst(uint32_t rows, bool cutsOnly) {
    const uint32_t read = band_.ReadPosition();
    const uint32_t width = band_.Width();
    uint32_t next = read;
    EventQueue& events = band_.Events();
    // Where this burst would end, and the cuts queued there.
    uint32_t n = 0;
    if (!cutsOnly) {
        n = rows;
        if (device_.linesPerBurst > 0) n = std::min<uint32_t>(n, device_.linesPerBurst);
        next = band_.Advance(read, n);
    }
    const size_t cuts = events.CountAt(next);
    // Before each cut the request the printer answers only once it has
    // printed what came before: that answer, with the status answer after
    // the cut, releases the receipt. The first goes before the cut's feed
    // (the rows the engine fed for it, at the burst's end), so that the
    // printer answers it at least a feed's print time before it cuts: time
    // for the answer to be read before what the printer does at the cut (a
    // reset) can take it from the line.
    std::string query, answer;
    bool nulMayFollow = false;
    const bool inOrder = cuts > 0 && device_.InOrderQuery(query, answer, nulMayFollow);
    if (inOrder) answers_.SetForm(answer, nulMayFollow);
    size_t queries = 0;
    const auto ask = [&] {
        // result dropped: the capture takes every byte
        (void)device_.Write(query.data(), static_cast<int>(query.size()));
        ++queries;
    };
    device_.BeginCapture();
    if (!cutsOnly) {
        device_.BeginRasterOutput();
        const uint32_t firstRow = read / width;
        band_.ReverseRows(firstRow, n);
        const uint8_t* bits = band_.Row(firstRow);
        device_.SetAbsolutePosition(0);
        const uint32_t slice = device_.linesPerRasterCommand > 0 ? uint32_t(device_.linesPerRasterCommand) : n;
        // The request goes between two raster commands: at the last one's
        // start that begins before the cut's feed (the commands' rows stay
        // as they would be without it).
        const uint32_t feed = std::min<uint32_t>(n, static_cast<uint32_t>(std::max(0, device_.cutFeed1)));
        const uint32_t at = slice > 0 ? (n - feed) / slice * slice : 0;
        // Mode 0 at the band's width (a paper's, far below the command's
        // 65535 bytes a row) is always sent whole: this thread runs outside
        // every call's frame, so it must never be the one to drop.
        const auto send = [&](uint32_t from, uint32_t to) {
            for (uint32_t done = from; done < to; done += slice) {
                const uint32_t k = std::min(slice, to - done);
                device_.PrintRasterImage(0, width, k, bits + size_t(done) * (width / 8));
            }
        };
        send(0, at);
        if (inOrder) ask();
        send(at, n);
        // The bytes are in the burst now. The read position stays before
        // the rows, which the renderer so leaves alone until the device has
        // taken them.
        std::memset(band_.Row(firstRow), 0, size_t(n) * (width / 8));
    }
    for (size_t i = 0; i < cuts; ++i) {
        EngineEvent e{};
        if (!events.At(i, e)) continue;
        if (inOrder && queries <= i) ask();
        device_.Cut(e.kind);
    }
    burst_.bytes = device_.GetCapture();
    device_.ClearCapture();
    device_.EndCapture();
    burst_.written = 0;
    burst_.taken = 0;
    burst_.resent = 0;
    burst_.resentQueries = 0;
    burst_.queries = queries;
    burst_.owed = false;
    burst_.boundarySeen = false;
    burst_.next = next;
    burst_.cuts = cuts;
    burst_.movesRead = true;
    burst_.active = true;
    busy_.store(true, std::memory_order_release);
}

size_t OutputLine::Taken() {
    UART::Base* port = device_.port;
    const size_t queued = port ? port->Unsent() : 0;
    return burst_.written - std::min(queued, burst_.written);
}

bool OutputLine::NoteProgress() {
    const size_t taken = Taken();
    if (taken <= burst_.taken) return false;
    burst_.taken = taken;
    lastProgressMs_.store(clock_.Now(), std::memory_order_release);
    Changed();
    return true;
}

void OutputLine::Changed() {
    {
        platform::LockGuard lock(changesMutex_);
        ++changes_;
    }
    clock_.Notify(deviceFree_);
}

bool OutputLine::StepBurst() {
    UART::Base* port = device_.port;
    const size_t size = burst_.bytes.size();
    if (burst_.written < size) {
        const char* data = burst_.bytes.data() + burst_.written;
        const size_t left = size - burst_.written;
        size_t taken = left;
        if (port)
            // While in-order answers are owed, in short slices: they are
            // read between them (Step), before the link can lose them.
            taken = port->WriteSome(data, static_cast<unsigned>(left), answers_.Due() > 0 ? kAnswerSliceMs : kWriteSliceMs);
        else
            // result dropped: a device that writes elsewhere takes it all
            (void)device_.WriteRaw(data, static_cast<int>(left));
        burst_.written += taken;
        if (burst_.written == size) MarkWritten();
    }
    (void)NoteProgress();  // result dropped: the step's answer is the burst's state below
    if (port && (port->IsClosed() || port->Link() != burst_.link)) {
        // The printer acknowledged every byte before the connection went:
        // the burst went. Lost before the device took everything: the next
        // step connects again and the burst goes again whole.
        if (TakenWhenLost()) return true;
        ClearWritten();
        Changed();
        return false;
    }
    // A device operation waiting for the boundary is told it has come.
    const bool boundary = AtBoundary();
    if (boundary && !burst_.boundarySeen) Changed();
    burst_.boundarySeen = boundary;
    return burst_.written == size && burst_.taken == size;
}

void OutputLine::MarkWritten() {
    writtenCuts_.store(burst_.cuts, std::memory_order_release);
    writtenUpTo_.store(burst_.movesRead ? burst_.next : kNothingWritten, std::memory_order_release);
    feed_.Written();
}

OutputLine::AfterStep OutputLine::SendBurst() {
    const size_t takenBefore = burst_.taken;
    const size_t writtenBefore = burst_.written;
    if (!StepBurst()) {
        const bool moved = burst_.taken != takenBefore || burst_.written != writtenBefore;
        ReleaseDevice();
        // Nothing moved: let a waiting device operation see the stall.
        return AfterStep{moved ? 0 : 2};
    }
    return EndBurst();
}

OutputLine::AfterStep OutputLine::EndBurst() {
    // What the port took since the last confirmed cut, for a new link. A
    // burst that carries cuts ends the receipt, which is kept, cut and all,
    // until the printer answers after it (Step).
    if (sinceCutWhole_) {
        sinceCut_.append(burst_.bytes, burst_.resent);
        if (sinceCut_.size() > kResendLimit) {
            // Too long to keep: this receipt goes on from the burst a new
            // link cuts short.
            sinceCut_.clear();
            sinceCut_.shrink_to_fit();
            sinceCutWhole_ = false;
        }
    }
    if (burst_.cuts > 0) {
        // A receipt too long to keep gets at least its last burst, with the
        // cut, again. It is held until the printer answers its in-order
        // request (none asked: a model without one, it goes at once the
        // printer has read it); the oldest go past the window.
        if (!sinceCutWhole_) sinceCut_.assign(burst_.bytes, burst_.resent);
        sinceCutWhole_ = true;
        unconfirmed_ = true;
        if (receipts_.size() >= kMaxHeldReceipts) ReleaseUnconfirmed(receipts_.size() + 1 - kMaxHeldReceipts);
        while (!receipts_.empty() && heldBytes_ + sinceCut_.size() > kResendLimit) ReleaseUnconfirmed(1);
        heldBytes_ += sinceCut_.size();
        receipts_.push_back(HeldReceipt{std::move(sinceCut_), burst_.queries, 0, false});
        sinceCut_.clear();
        Answered();  // what came for it while it went
        UpdateConfirming();
    }
    sinceCutLink_ = burst_.link;
    sinceCutOpened_ = burst_.opened;
    sinceCutPort_ = device_.port;
    sinceCutDevice_ = device_.GetPortDescription();
    burst_.resent = 0;
    EventQueue& events = band_.Events();
    for (size_t i = 0; i < burst_.cuts; ++i) events.Pop();
    if (burst_.movesRead) band_.SetReadPosition(burst_.next);
    ClearWritten();
    burst_.active = false;
    busy_.store(false, std::memory_order_release);
    burst_.bytes.clear();
    AfterStep after;
    after.nowMs = clock_.Now();
    lastOutputMs_ = after.nowMs;
    after.caughtUp = band_.IsIdle();
    if (after.caughtUp) device_.EndRasterOutput();
    ReleaseDevice();
    Changed();
    return after;
}

bool OutputLine::AtBoundary() {
    UART::Base* port = device_.port;
    // The status request after a cut is written and its answer not read:
    // another request's answer would be mixed with it.
    if (unconfirmed_ && askWritten_ > 0 && port && !port->IsClosed() && port->Opened() == askedOpened_) return false;
    if (!burst_.active || burst_.written == 0) return true;
    if (!port || port->IsClosed() || port->Link() != burst_.link) return true;
    // Written whole, and nothing held back on this side: the operation's
    // bytes follow the burst's at a command boundary, and the printer has
    // at most its own window of the burst left to read before it answers.
    // Its acknowledgement (which a peer may delay by tens of milliseconds)
    // is not waited for here: it still decides, in StepBurst, when the
    // burst counts as taken and whether a new link gets it again whole.
    return burst_.written == burst_.bytes.size() && port->Held() == 0;
}

bool OutputLine::AwaitBoundary() {
    // The device's progress is what the output wrote and what has left the
    // port's queue since (the socket's acknowledged bytes, the line's sent
    // ones): a printer reading slowly takes its bytes in steps far apart on
    // either count alone. The wait is measured from its last progress, so
    // an operation that comes in the middle of a long stall gives up at once.
    for (;;) {
        if (AtBoundary()) return true;
        if (feed_.OnCallerThread()) {
            // No raster thread: the output goes on here.
            if (unconfirmed_ && askWritten_ > 0) {
                if (ConfirmCut()) return true;
            } else {
                const bool done = StepBurst();
                if (done || AtBoundary()) return true;
            }
        } else {
            (void)NoteProgress();  // result dropped: the quiet time below is what answers
        }
        const int64_t quiet = clock_.Now() - lastProgressMs_.load(std::memory_order_acquire);
        if (quiet >= deviceWaitMs_) return false;
        // Until the output tells of progress or of the boundary, or the
        // device wait since the last progress runs out. Without a raster
        // thread nobody tells: the output goes on here after a pause.
        const int64_t wait = feed_.OnCallerThread() ? std::min<int64_t>(5, deviceWaitMs_ - quiet) : deviceWaitMs_ - quiet;
        // The device mutex is let go of for the wait and taken back through
        // the clock (the holder may be waiting on it meanwhile); the count
        // is read before letting go, so a change in between ends the wait.
        platform::UniqueLock changes(changesMutex_);
        const uint64_t seen = changes_;
        mutex_.unlock();
        // result dropped: the loop looks at the boundary and the device wait again.
        (void)clock_.WaitFor(deviceFree_, changes.Native(), wait, [&]() NO_THREAD_SAFETY_ANALYSIS { return changes_ != seen; });
        changes.unlock();
        (void)LockMutex();  // result dropped: the caller's hold, taken back
    }
}

}  // namespace Palvo::Printer
