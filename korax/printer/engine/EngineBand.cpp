// The band ring: allocation, room, clearing, and the output of finished
// rows to the printer or to a one-bit BMP image.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "korax/printer/engine/Engine.hpp"
#include "korax/printer/engine/TickThread.hpp"
#include "korax/printer/ports/UartBase.hpp"

namespace Palvo::Printer {

namespace {


constexpr auto MakeBitReverse() {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        uint8_t r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) r |= uint8_t(0x80 >> b);
        t[i] = r;
    }
    return t;
}
constexpr auto kBitReverse = MakeBitReverse();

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
    bandWidth_ = w;
    edgeRight = static_cast<int32_t>(w);
    writePos_.store(0, std::memory_order_release);
    readPos_.store(0, std::memory_order_release);
    pageStart_.store(0, std::memory_order_release);
    pageEnd_.store(0, std::memory_order_release);
    ringRows_ = static_cast<uint32_t>(dpi) * kBandInches;
    ringBits_ = uint64_t(ringRows_) * w;
    band_.reset(static_cast<uint8_t*>(std::calloc(ringBits_ / 8, 1)));
    if (!band_) throw std::bad_alloc();
    return true;
}

bool Engine::SetPaperWidth(int dots) {
    if (dots <= 0) return false;
    unsigned rounded = (static_cast<unsigned>(dots) + 7) & ~7u;
    if (rounded == bandWidth_) return true;
    unsigned deviceWidth = static_cast<unsigned>(std::max(0, device_->dotsPerLine));
    if (std::min(rounded, deviceWidth) < deviceWidth / 2) return false;
    // Rows still in the ring and the cuts queued between them belong to the
    // old band: let them go out first (bounded, so an offline printer cannot
    // hold the caller), and forget whatever did not.
    WaitUntilDrained(kPaperWidthDrainMs);
    ResetLine();
    std::lock_guard lock(bandMutex_);
    Deactivate();
    line_.Detach();
    band_.reset();
    AllocateBand(rounded);
    events_.Clear();
    if (marginLeft >= static_cast<int32_t>(bandWidth_)) marginLeft = 0;
    // ESC @ restores the right edge of the paper now in use.
    defaults.edgeRight = static_cast<int32_t>(bandWidth_);
    Activate();
    return true;
}

uint32_t Engine::Advance(uint32_t position, uint64_t rows) const {
    return static_cast<uint32_t>((position + rows * bandWidth_) % ringBits_);
}

void Engine::WaitBriefly() {
    if (!thread_) {
        // No raster thread: run the output here.
        Tick();
        return;
    }
    clock_.Sleep(1);
}

bool Engine::HasRoomFor(unsigned rows) {
    if (rows + 1 >= ringRows_) return false;
    for (;;) {
        int64_t free = int64_t(ReadPosition() / bandWidth_) - int64_t(WriteRow());
        if (free <= 0) free += ringRows_;
        if (free > int64_t(rows)) return true;
        if (pageMode && ReadPosition() == PageStart()) return false;
        // Nothing will make room once the session has stopped the thread or
        // this engine is no longer served: give up rather than hang.
        if (thread_ && !thread_->Serves(this)) return false;
        // A printer that takes nothing (cover open, paper out, a link lost)
        // would hold the caller until it reads again: the rows are kept in
        // a longer ring instead, and go when it does.
        if (thread_ && output_ == Output::kPrinter &&
            Now() - line_.LastProgress() >= kGrowAfterMs && GrowBand())
            continue;
        uint32_t before = ReadPosition();
        WaitBriefly();
        // Without a raster thread an output that moved nothing never will.
        if (!thread_ && ReadPosition() == before) return false;
    }
}

bool Engine::GrowBand() {
    const uint32_t limit = static_cast<uint32_t>(std::max(1, device_->resolution)) * kBandInches * kBandGrowth;
    if (ringRows_ >= limit) return false;
    const uint32_t rows = std::min(ringRows_ * 2, limit);
    const uint64_t bits = uint64_t(rows) * bandWidth_;
    std::unique_ptr<uint8_t[], FreeBand> band(static_cast<uint8_t*>(std::calloc(bits / 8, 1)));
    if (!band) return false;
    std::lock_guard lock(bandMutex_);
    Deactivate();  // no tick runs until the ring is whole again
    {
        auto device = line_.LockDevice();
        // Every position keeps its distance from the read position (a row
        // start): the rows from it to the old end stay where they are, and
        // those that had wrapped to the old start follow them.
        const uint32_t read = ReadPosition();
        const uint64_t old = ringBits_;
        const size_t readByte = read / 8;
        std::memcpy(band.get() + readByte, band_.get() + readByte, old / 8 - readByte);
        std::memcpy(band.get() + old / 8, band_.get(), readByte);
        auto moved = [read, old](uint32_t p) { return p < read ? static_cast<uint32_t>(p + old) : p; };
        writePos_.store(moved(WritePosition()), std::memory_order_release);
        pageStart_.store(moved(PageStart()), std::memory_order_release);
        pageEnd_.store(moved(PageEnd()), std::memory_order_release);
        for (int i = 0; i < glyphCount_; ++i) pending_[i].position = moved(pending_[i].position);
        events_.Rebase(moved);
        line_.Rebase(moved);
        band_ = std::move(band);
        ringRows_ = rows;
        ringBits_ = bits;
    }
    Activate();
    return true;
}

void Engine::ClearBandRows(uint32_t from, uint32_t to) {
    uint32_t first = from / bandWidth_ % ringRows_;
    uint32_t end = (to / bandWidth_ + 1) % ringRows_;
    uint32_t count = end > first ? end - first : end + ringRows_ - first;
    uint32_t rowBytes = bandWidth_ / 8;
    uint32_t firstPiece = std::min(count, ringRows_ - first);
    std::memset(band_.get() + RowBytes(first), 0, size_t(firstPiece) * rowBytes);
    if (count > firstPiece) std::memset(band_.get(), 0, size_t(count - firstPiece) * rowBytes);
}

bool Engine::IsIdle() const {
    return ReadPosition() / bandWidth_ == WriteRow() && events_.Empty();
}

const char* Engine::BandFault() {
    auto device = line_.LockDevice();
    const uint64_t ring = ringBits_;
    const uint32_t read = ReadPosition();
    const uint32_t write = WritePosition();
    if (ring != uint64_t(ringRows_) * bandWidth_ || bandWidth_ == 0 || bandWidth_ % 8 != 0)
        return "the ring's size is not its rows times its width";
    for (uint32_t p : {read, write, PageStart(), PageEnd()})
        if (p >= ring) return "a position is past the ring's end";
    if (read % bandWidth_ != 0) return "the read position is not on a row start";
    // Distances forward from the read position, in rows.
    auto ahead = [&](uint32_t p) { return ((p + ring - read) % ring) / bandWidth_; };
    const uint64_t limit = holdPage_.load(std::memory_order_acquire) ? ahead(PageStart()) : ahead(write);
    uint32_t next = 0;
    if (line_.BurstEnd(next) && ahead(next) > limit) return "the burst ends past the write row";
    const uint32_t written = line_.WrittenUpTo();
    if (written != OutputLine::kNothingWritten && ahead(written) > limit) return "the written end is past the write row";
    uint64_t last = 0;
    EngineEvent e{};
    for (size_t i = 0; events_.At(i, e); ++i) {
        if (e.position >= ring || e.position % bandWidth_ != 0) return "a cut is not on a row start";
        const uint64_t at = ahead(e.position);
        if (at < last) return "the cuts are out of order";
        if (at > ahead(write)) return "a cut is past the write row";
        last = at;
    }
    return nullptr;
}

bool Engine::Dot(uint32_t row, uint32_t column) const {
    if (column >= bandWidth_) return false;
    const uint8_t* r = band_.get() + RowBytes(row % ringRows_);
    return (r[column / 8] >> (column % 8)) & 1;
}

// The page is printed, for the caller, once its bytes are the device's: an
// acknowledgement the printer delays (tens of milliseconds on a network
// printer) is the output's to wait for, and a burst it never acknowledges
// goes again whole on the next link.
bool Engine::WaitUntilPrinted(int timeoutMs) { return WaitUntilDrained(std::max(0, timeoutMs), Drain::kWritten); }

bool Engine::IsWritten() const {
    if (IsIdle()) return true;
    const uint32_t upTo = line_.WrittenUpTo();
    return upTo != OutputLine::kNothingWritten && upTo / bandWidth_ == WriteRow() &&
           events_.Size() == line_.WrittenCuts();
}

bool Engine::WaitUntilDrained(int64_t timeoutMs, Drain what) {
    SelectStandardMode();
    auto drained = [this, what] { return what == Drain::kWritten ? IsWritten() : IsIdle(); };
    const int64_t start = Now();
    while (!drained()) {
        if (!thread_) {
            uint32_t before = ReadPosition();
            size_t events = events_.Size();
            Tick();
            // Without a raster thread an output that moved nothing never will.
            if (ReadPosition() == before && events_.Size() == events && !drained()) return false;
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
        WaitUntilDrained(idleMs);
    } else {
        SelectStandardMode();
        const int64_t start = Now();
        while (!IsIdle() && thread_->Serves(this) &&
               Now() - std::max(start, line_.LastProgress()) < idleMs)
            WaitForDrain(5, Drain::kAcknowledged);
    }
    return (WriteRow() + ringRows_ - ReadPosition() / bandWidth_) % ringRows_;
}

void Engine::Rendered() {
    std::lock_guard lock(activityMutex_);
    ++rendered_;
    activity_.notify_all();
}

void Engine::WaitForRendering(int milliseconds) {
    if (!thread_) return;
    std::unique_lock lock(activityMutex_);
    const uint64_t seen = rendered_;
    clock_.WaitFor(activity_, lock, milliseconds, [&] { return rendered_ != seen; });
}

void Engine::WaitForDrain(int milliseconds, Drain what) {
    std::unique_lock lock(activityMutex_);
    clock_.WaitFor(activity_, lock, milliseconds, [&] { return what == Drain::kWritten ? IsWritten() : IsIdle(); });
}

// --- Output ----------------------------------------------------------------

void Engine::Tick() {
    uint64_t limit;
    EngineEvent e{};
    if (events_.Front(e))
        limit = e.position;
    else if (holdPage_.load(std::memory_order_acquire))
        limit = PageStart();
    else
        limit = WritePosition();
    uint32_t read = ReadPosition();
    if (limit < read) limit = ringBits_;
    uint32_t rows = static_cast<uint32_t>(limit / bandWidth_ - read / bandWidth_);
    OutputRows(rows);
}

void Engine::OutputRows(uint32_t rows) {
    if (output_ == Output::kBitmap)
        OutputToBitmap(rows);
    else
        OutputToPrinter(rows);
}

void Engine::ReverseRows(uint32_t firstRow, uint32_t rows) {
    uint8_t* p = band_.get() + RowBytes(firstRow);
    for (size_t i = 0, n = size_t(rows) * (bandWidth_ / 8); i < n; ++i) p[i] = kBitReverse[p[i]];
}

// Sends finished rows a burst at a time as raster images, with the cuts
// queued at the row where the burst ends (the output line's bursts).
void Engine::OutputToPrinter(uint32_t rows) {
    EngineEvent e{};
    const bool cutWaiting = rows == 0 && events_.Front(e) && e.position == ReadPosition();
    if (line_.Idle() && rows == 0 && !cutWaiting) {
        line_.CloseIfIdle(kIdleCloseMs);
        link_.IsReady();
        WaitForRendering(5);
        return;
    }
    line_.OutputToPrinter(rows, cutWaiting);
}

const uint8_t* Engine::LineFeed::PrinterRows(uint32_t firstRow, uint32_t rows) {
    engine_.ReverseRows(firstRow, rows);
    return engine_.band_.get() + engine_.RowBytes(firstRow);
}

void Engine::LineFeed::ClearRows(uint32_t firstRow, uint32_t rows) {
    std::memset(engine_.band_.get() + engine_.RowBytes(firstRow), 0, size_t(rows) * (engine_.bandWidth_ / 8));
}

void Engine::LineFeed::CaughtUp(int64_t nowMs) {
    engine_.link_.Restart(nowMs);
    Written();  // the callers waiting for the drain
}

void Engine::LineFeed::Written() {
    std::lock_guard activity(engine_.activityMutex_);
    engine_.activity_.notify_all();
}

void Engine::OutputToBitmap(uint32_t rows) {
    if (rows == 0) {
        if (thread_) clock_.Sleep(2);
        events_.Pop();  // cuts are not drawn
        return;
    }
    uint32_t rowBytes = bandWidth_ / 8;
    uint32_t pad = (4 - rowBytes % 4) % 4;
    static const char zeros[4] = {};
    for (uint32_t k = 0; k < rows; ++k) {
        uint32_t read = ReadPosition();
        uint32_t row = read / bandWidth_;
        ReverseRows(row, 1);
        uint8_t* p = band_.get() + RowBytes(row);
        stream_->write(reinterpret_cast<const char*>(p), rowBytes);
        std::memset(p, 0, rowBytes);
        stream_->write(zeros, pad);
        stream_->flush();
        readPos_.store(Advance(read, 1), std::memory_order_release);
        ++bitmapRows_;
    }
}

bool Engine::BeginBitmapFile(const char* path) {
    if (!path) return false;
    file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file_.is_open()) return false;
    return BeginBitmapStream(file_);
}

bool Engine::BeginBitmapStream(std::ostream& stream) {
    if (!stream.rdbuf()) return false;
    WaitUntilDrained(0);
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
    WaitUntilDrained(0);
    Deactivate();
    std::ostream& out = *stream_;
    out.flush();
    uint32_t imageSize = bitmapRows_ * ((bandWidth_ + 31) / 32) * 4;
    uint32_t ppm = static_cast<uint32_t>(resolution * 39.37007874015748);
    std::streampos end = out.tellp();
    out.seekp(0);
    out.write("BM", 2);
    PutLE(out, 62 + imageSize, 4);
    PutLE(out, 0, 4);
    PutLE(out, 62, 4);
    PutLE(out, 40, 4);
    PutLE(out, bandWidth_, 4);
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
    if (stream_ == &file_) file_.close();
    stream_ = nullptr;
    output_ = Output::kPrinter;
    Activate();
}

int Engine::GetOutputMode() const {
    return output_ == Output::kBitmap ? 2 : Driver::GetOutputMode();
}

}  // namespace Palvo::Printer
