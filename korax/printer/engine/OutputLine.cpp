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
}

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
    // A serial port stays open for the status request that confirms a cut.
    // result dropped: every port's Close answers true; what a close loses, the port records (UnsentWhenLost)
    if (port && band_.IsIdle() && !unconfirmed_ && port->GetType() != UART::kTypeNetwork) (void)port->Close();
}

OutputLine::DeviceUse::DeviceUse(OutputLine& line) : line_(line) {
    // Counted before the lock, so that the raster thread lets the operation
    // in before it starts another burst.
    line_.deviceWaiters_.fetch_add(1, std::memory_order_acq_rel);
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
    line_.ReleaseDevice();
    line_.mutex_.unlock();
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
    // the operation waits for).
    if (Idle() && !Confirming() && Wanted()) {
        Pause(1);
        return;
    }
    platform::UniqueLock lock(LockMutex(), std::adopt_lock);
    const AfterStep after = Step(rows, cutsOnly);
    lock.unlock();
    if (after.caughtUp) feed_.CaughtUp(after.nowMs);
    Pause(after.pauseMs);
}

OutputLine::AfterStep OutputLine::Step(uint32_t rows, bool cutsOnly) {
    if (!OpenDevicePort()) return HoldBack();
    UART::Base* port = device_.port;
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
        // receipt goes again whole first. A serial printer is asked whether
        // it is ready before each burst: that one answer confirms a cut too.
        // A receipt taken by the printer the port named before a port change
        // is that printer's: it is not printed again on this one.
        if (unconfirmed_ && !OnRecordsPrinter()) Confirmed();
        const bool resend = unconfirmed_ && port &&
                            (port->Link() != sinceCutLink_ ||
                             (port->GetType() == UART::kTypeNetwork && port->Opened() != sinceCutOpened_));
        const bool confirm = unconfirmed_ && !resend;
        const bool serial = port && port->GetType() != UART::kTypeNetwork;
        if (confirm && port && !serial && !ConfirmCut()) {
            // Not answered yet: the next step looks again (this one waited
            // on the line).
            ReleaseDevice();
            return AfterStep{0};
        }
        if (serial) {
            Status status;
            if (!device_.GetStatus(status)) return HoldBack();
            if (confirm) Confirmed();
            if ((status.flags & kNotReadyMask) != 0) return HoldBack();
        } else if (confirm && !port) {
            Confirmed();  // a device without a port has taken it all
        }
        if (!burst_.active) {
            if (resend) {
                BuildResend();
            } else if (rows == 0 && !cutsOnly) {
                // Only the confirmation was due.
                AfterStep after;
                after.nowMs = clock_.Now();
                after.caughtUp = band_.IsIdle();
                ReleaseDevice();
                Changed();
                return after;
            } else {
                BuildBurst(rows, cutsOnly);
            }
        }
        ResendSinceCut();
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
    UART::Base* port = device_.port;
    if (!port || sinceCut_.empty() || port->Link() == sinceCutLink_) return;
    // A new link: the printer may have thrown away what it took since the
    // last cut (a reset, a device that went away with its buffer). It gets
    // all of it again before the burst, so that the receipt is whole.
    burst_.bytes.replace(0, burst_.resent, sinceCut_);
    burst_.resent = sinceCut_.size();
}

bool OutputLine::OnRecordsPrinter() {
    return device_.port == sinceCutPort_ && device_.GetPortDescription() == sinceCutDevice_;
}

void OutputLine::Confirmed() {
    askWritten_ = 0;
    sinceCut_.clear();
    sinceCutWhole_ = true;
    unconfirmed_ = false;
    confirming_.store(false, std::memory_order_release);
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
        for (size_t n = 0, k; n < 65536 && (k = port->Read(stale, sizeof stale)) > 0;) n += k;
        answer_.clear();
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
    const unsigned n = port->ReadAll(buffer, static_cast<unsigned>(kAnswerSize - answer_.size()), kAnswerSliceMs);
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
    askWritten_ = 0;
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
    device_.BeginCapture();
    if (!cutsOnly) {
        device_.BeginRasterOutput();
        uint32_t n = rows;
        if (device_.linesPerBurst > 0) n = std::min<uint32_t>(n, device_.linesPerBurst);
        const uint32_t firstRow = read / width;
        band_.ReverseRows(firstRow, n);
        const uint8_t* bits = band_.Row(firstRow);
        next = band_.Advance(read, n);
        device_.SetAbsolutePosition(0);
        const uint32_t slice = device_.linesPerRasterCommand > 0 ? uint32_t(device_.linesPerRasterCommand) : n;
        // Mode 0 at the band's width (a paper's, far below the command's
        // 65535 bytes a row) is always sent whole: this thread runs outside
        // every call's frame, so it must never be the one to drop.
        for (uint32_t done = 0; done < n; done += slice) {
            const uint32_t k = std::min(slice, n - done);
            device_.PrintRasterImage(0, width, k, bits + size_t(done) * (width / 8));
        }
        // The bytes are in the burst now. The read position stays before
        // the rows, which the renderer so leaves alone until the device has
        // taken them.
        std::memset(band_.Row(firstRow), 0, size_t(n) * (width / 8));
    }
    EventQueue& events = band_.Events();
    const size_t cuts = events.CountAt(next);
    for (size_t i = 0; i < cuts; ++i) {
        EngineEvent e{};
        if (events.At(i, e)) device_.Cut(e.kind);
    }
    burst_.bytes = device_.GetCapture();
    device_.ClearCapture();
    device_.EndCapture();
    burst_.written = 0;
    burst_.taken = 0;
    burst_.resent = 0;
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
            taken = port->WriteSome(data, static_cast<unsigned>(left), kWriteSliceMs);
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
        // cut, again.
        if (!sinceCutWhole_) sinceCut_.assign(burst_.bytes, burst_.resent);
        sinceCutWhole_ = true;
        unconfirmed_ = true;
        confirming_.store(true, std::memory_order_release);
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
