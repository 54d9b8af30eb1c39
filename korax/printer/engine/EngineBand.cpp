// The band ring: allocation, room, clearing, and the output of finished
// rows to the printer or to a one-bit BMP image.
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "korax/printer/engine/Engine.hpp"
#include "platform/file/RegularFile.hpp"
#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/ports/UartBase.hpp"

namespace Palvo::Printer {

namespace {

// How long a paper-width change waits for the band to drain.
constexpr int64_t kPaperWidthDrainMs = 10000;

void PutLE(std::ostream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool Engine::AllocateBand(unsigned width) {
    unsigned deviceWidth = static_cast<unsigned>(std::max(0, device_->dotsPerLine));
    unsigned w = std::min(width, deviceWidth);
    if (w == 0 || w < deviceWidth / 2) return false;
    w -= w % 8;
    int dpi = std::max(1, device_->resolution);
    band_.Reset(w, static_cast<uint32_t>(dpi) * kBandInches);
    edgeRight = static_cast<int32_t>(w);
    return true;
}

bool Engine::SetPaperWidth(int dots) {
    if (dots <= 0) return false;
    unsigned rounded = (static_cast<unsigned>(dots) + 7) & ~7u;
    if (rounded == band_.Width()) return true;
    unsigned deviceWidth = static_cast<unsigned>(std::max(0, device_->dotsPerLine));
    if (deviceWidth == 0 || std::min(rounded, deviceWidth) < deviceWidth / 2) return false;
    // Rows still in the ring and the cuts queued between them belong to the
    // old band: let them go out first (bounded, so an offline printer cannot
    // hold the caller), and forget whatever did not, which fails the call.
    if (!WaitUntilDrained(kPaperWidthDrainMs)) Drop(Misc::Descarte::LinhasNaoEnviadasNaTrocaDeLargura);
    ResetLine();
    platform::LockGuard lock(bandMutex_);
    Deactivate();
    line_.Detach();
    band_.Release();
    // result dropped: the checks above refuse every width it refuses.
    (void)AllocateBand(rounded);
    if (marginLeft >= static_cast<int32_t>(band_.Width())) marginLeft = 0;
    // ESC @ restores the right edge of the paper now in use.
    defaults.edgeRight = static_cast<int32_t>(band_.Width());
    Activate();
    return true;
}

void Engine::WaitBriefly() {
    if (!thread_) {
        // No raster thread: run the output here.
        Tick();
        return;
    }
    Time().Sleep(1);
}

bool Engine::HasRoomFor(unsigned rows, Misc::Descarte lost) {
    const auto none = [&] {
        Drop(lost);
        return false;
    };
    if (rows + 1 >= band_.Rows()) return none();
    for (;;) {
        int64_t free = int64_t(ReadPosition() / band_.Width()) - int64_t(WriteRow());
        if (free <= 0) free += band_.Rows();
        if (free > int64_t(rows)) return true;
        if (pageMode && ReadPosition() == PageStart()) return none();
        // Nothing will make room once the session has stopped the thread or
        // this engine is no longer served: give up rather than hang.
        if (thread_ && !thread_->Serves(this)) return none();
        // A printer that takes nothing (cover open, paper out, a link lost)
        // would hold the caller until it reads again: the rows are kept in
        // a longer ring instead, and go when it does.
        // A printer takes nothing while nothing waits for it: the time
        // without progress counts from the first wait for room since it last
        // took bytes, so that a print after an idle while does not grow the
        // ring before the printer had its rows.
        const int64_t progress = line_.LastProgress();
        if (roomWaitSince_ < progress) roomWaitSince_ = Now();
        if (thread_ && output_ == Output::kPrinter && Now() - roomWaitSince_ >= kGrowAfterMs && GrowBand())
            continue;
        uint32_t before = ReadPosition();
        WaitBriefly();
        // Without a raster thread an output that moved nothing never will.
        if (!thread_ && ReadPosition() == before) return none();
    }
}

bool Engine::GrowBand() {
    const uint32_t limit = static_cast<uint32_t>(std::max(1, device_->resolution)) * kBandInches * kBandGrowth;
    if (band_.Rows() >= limit) return false;
    const uint32_t rows = std::min(band_.Rows() * 2, limit);
    platform::LockGuard lock(bandMutex_);
    Deactivate();  // no tick runs until the ring is whole again
    bool grown;
    {
        OutputLine::LockDevice device(line_);
        BandRing::Move moved;
        grown = band_.Grow(rows, moved);
        if (grown) {
            for (int i = 0; i < glyphCount_; ++i) pending_[i].position = moved(pending_[i].position);
            line_.Rebase(moved);
        }
    }
    Activate();
    return grown;
}

const char* Engine::BandFault() {
    OutputLine::LockDevice device(line_);
    if (const char* fault = band_.Fault()) return fault;
    uint32_t next = 0;
    if (line_.BurstEnd(next) && !band_.Finished(next)) return "the burst ends past the write row";
    const uint32_t written = line_.WrittenUpTo();
    if (written != OutputLine::kNothingWritten && !band_.Finished(written)) return "the written end is past the write row";
    return nullptr;
}

// The page is printed, for the caller, once its bytes are the device's: an
// acknowledgement the printer delays (tens of milliseconds on a network
// printer) is the output's to wait for, and a burst it never acknowledges
// goes again whole on the next link.
// False also while receipts that went without the printer's answer that it
// printed them (a printer that never gives it) are not followed by as many
// answers.
bool Engine::WaitUntilPrinted(int timeoutMs) {
    const bool written = WaitUntilDrained(std::max(0, timeoutMs), Drain::kWritten);
    return written && !line_.Unconfirmed();
}

bool Engine::IsWritten() const {
    if (IsIdle()) return true;
    const uint32_t upTo = line_.WrittenUpTo();
    return upTo != OutputLine::kNothingWritten && upTo / band_.Width() == WriteRow() &&
           band_.Events().Size() == line_.WrittenCuts();
}

bool Engine::WaitUntilDrained(int64_t timeoutMs, Drain what) {
    SelectStandardMode();
    auto drained = [this, what] { return what == Drain::kWritten ? IsWritten() : IsIdle(); };
    const int64_t start = Now();
    while (!drained()) {
        if (!thread_) {
            uint32_t before = ReadPosition();
            size_t events = band_.Events().Size();
            Tick();
            // Without a raster thread an output that moved nothing never will.
            if (ReadPosition() == before && band_.Events().Size() == events && !drained()) return false;
        } else {
            // A stopped thread or another current engine drains nothing.
            if (!thread_->Serves(this)) return drained();
            WaitForDrain(5, what);
        }
        if (timeoutMs != 0 && Now() - start >= timeoutMs) return drained();
    }
    return true;
}

uint32_t Engine::DrainWhileTaking(int64_t idleMs) {
    if (!thread_) {
        (void)WaitUntilDrained(idleMs);  // result dropped: the answer is the read position, which shows what went
    } else {
        SelectStandardMode();
        const int64_t start = Now();
        while (!IsIdle() && thread_->Serves(this) &&
               Now() - std::max(start, line_.LastProgress()) < idleMs)
            WaitForDrain(5, Drain::kAcknowledged);
    }
    return band_.HeldRows();
}

void Engine::Rendered() {
    platform::LockGuard lock(activityMutex_);
    ++rendered_;
    Time().Notify(activity_);
}

void Engine::WaitForRendering(int milliseconds) {
    if (!thread_) return;
    platform::UniqueLock lock(activityMutex_);
    const uint64_t seen = rendered_;
    // The condition variable calls it with the activity mutex held, which the analysis cannot see.
    // result dropped: a pause at most: whether anything was rendered, the caller looks itself.
    (void)Time().WaitFor(activity_, lock.Native(), milliseconds, [&]() NO_THREAD_SAFETY_ANALYSIS { return rendered_ != seen; });
}

void Engine::WaitForDrain(int milliseconds, Drain what) {
    platform::UniqueLock lock(activityMutex_);
    // result dropped: one step of the caller's loop, which looks at the drain itself.
    (void)Time().WaitFor(activity_, lock.Native(), milliseconds, [&] { return what == Drain::kWritten ? IsWritten() : IsIdle(); });
}

// --- Output ----------------------------------------------------------------

void Engine::Tick() { OutputRows(band_.RowsToSend()); }

void Engine::OutputRows(uint32_t rows) {
    if (output_ == Output::kBitmap)
        OutputToBitmap(rows);
    else
        OutputToPrinter(rows);
}

// Sends finished rows a burst at a time as raster images, with the cuts
// queued at the row where the burst ends (the output line's bursts).
void Engine::OutputToPrinter(uint32_t rows) {
    EngineEvent e{};
    const bool cutWaiting = rows == 0 && band_.Events().Front(e) && e.position == ReadPosition();
    if (line_.Idle() && !line_.Confirming() && rows == 0 && !cutWaiting) {
        line_.CloseIfIdle(kIdleCloseMs);
        // result dropped: polled for the link state it keeps, which the next write reads.
        (void)link_.IsReady();
        WaitForRendering(5);
        return;
    }
    line_.OutputToPrinter(rows, cutWaiting);
}

void Engine::LineFeed::CaughtUp(int64_t nowMs) {
    engine_.link_.Restart(nowMs);
    Written();  // the callers waiting for the drain
}

void Engine::LineFeed::Written() {
    platform::LockGuard activity(engine_.activityMutex_);
    engine_.Time().Notify(engine_.activity_);
}

void Engine::OutputToBitmap(uint32_t rows) {
    if (rows == 0) {
        if (thread_) Time().Sleep(2);
        band_.Events().Pop();  // cuts are not drawn
        return;
    }
    uint32_t rowBytes = band_.Width() / 8;
    uint32_t pad = (4 - rowBytes % 4) % 4;
    static const char zeros[4] = {};
    for (uint32_t k = 0; k < rows; ++k) {
        uint32_t read = ReadPosition();
        uint32_t row = read / band_.Width();
        band_.ReverseRows(row, 1);
        uint8_t* p = band_.Row(row);
        stream_->write(reinterpret_cast<const char*>(p), rowBytes);
        std::memset(p, 0, rowBytes);
        stream_->write(zeros, pad);
        stream_->flush();
        band_.SetReadPosition(band_.Advance(read, 1));
        ++bitmapRows_;
    }
}

bool Engine::BeginBitmapFile(const char* path) {
    if (!path || file_) return false;  // one image at a time
    // Before the file is made: a refusal leaves the path as it was.
    if (!WaitUntilDrained(0)) return false;
    // Only a regular file is written: a device or a FIFO at the path is
    // left alone.
    platform::file::OpenedFile opened = platform::file::OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (!opened.Ok()) return false;
    auto file = std::make_unique<platform::file::FileStream>(std::move(opened.fd));
    if (!BeginBitmapStream(*file)) return false;
    file_ = std::move(file);
    return true;
}

// The rows in the ring are the printer's: the bitmap begins once they went
// (no limit), and not when the output stalls, which leaves them in the ring
// for the printer (they would go into the bitmap).
bool Engine::BeginBitmapStream(std::ostream& stream) {
    if (!stream.rdbuf() || !WaitUntilDrained(0)) return false;
    Deactivate();
    static const char header[54] = {};
    stream.write(header, sizeof header);
    static const char palette[8] = {'\xDF', '\xDF', '\xDF', 0, 0, 0, 0, 0};
    stream.write(palette, sizeof palette);
    stream_ = &stream;
    bitmapRows_ = 0;
    output_ = Output::kBitmap;
    Activate();
    return true;
}

void Engine::EndBitmapFile() {
    if (!stream_) return;
    // result dropped: no limit, and writing to the stream never stalls: the bitmap's rows all go.
    (void)WaitUntilDrained(0);
    Deactivate();
    std::ostream& out = *stream_;
    out.flush();
    uint32_t imageSize = bitmapRows_ * ((band_.Width() + 31) / 32) * 4;
    uint32_t ppm = static_cast<uint32_t>(resolution * 39.37007874015748);
    std::streampos end = out.tellp();
    out.seekp(0);
    out.write("BM", 2);
    PutLE(out, 62 + imageSize, 4);
    PutLE(out, 0, 4);
    PutLE(out, 62, 4);
    PutLE(out, 40, 4);
    PutLE(out, band_.Width(), 4);
    PutLE(out, static_cast<uint32_t>(-static_cast<int32_t>(bitmapRows_)), 4);
    PutLE(out, 1, 2);
    PutLE(out, 1, 2);
    PutLE(out, 0, 4);
    PutLE(out, imageSize, 4);
    PutLE(out, ppm, 4);
    PutLE(out, ppm, 4);
    PutLE(out, 0, 4);
    PutLE(out, 0, 4);
    out.seekp(end);
    out.flush();
    if (file_ && stream_ == file_.get()) {
        // result dropped: EndBitmapFile answers nothing. Every write went to the system as
        // it came (FileStream keeps no write buffer), so what a failing
        // close can still lose is a write-back error of the file system.
        (void)file_->Close();
        file_.reset();
    }
    stream_ = nullptr;
    output_ = Output::kPrinter;
    Activate();
}

int Engine::GetOutputMode() const {
    return output_ == Output::kBitmap ? 2 : Driver::GetOutputMode();
}

}  // namespace Palvo::Printer
