// The band ring's storage, growth and invariant check.
#include "korax/printer/engine/BandRing.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace Palvo::Printer {

void BandRing::Reset(uint32_t width, uint32_t rows) {
    bits_.reset();
    width_ = width;
    rows_ = rows;
    // The size is kept in 64 bits, since rows times width can go past 32 bits.
    ringBits_ = uint64_t(rows) * width;
    for (std::atomic<uint32_t>* p : {&write_, &read_, &pageStart_, &pageEnd_}) p->store(0, std::memory_order_release);
    events_.Clear();
    // The byte count ringBits_ / 8 is whole because the width is a multiple of 8.
    bits_.reset(static_cast<uint8_t*>(std::calloc(ringBits_ / 8, 1)));
    if (!bits_) throw std::bad_alloc();
}

bool BandRing::Grow(uint32_t rows, Move& move) {
    const uint64_t bits = uint64_t(rows) * width_;
    std::unique_ptr<uint8_t[], FreeBits> ring(static_cast<uint8_t*>(std::calloc(bits / 8, 1)));
    if (!ring) return false;
    // The move is fixed from the read position and the old size; a failed allocation above has
    // changed nothing.
    move = Move{ReadPosition(), ringBits_};
    // The read position is a row start, so it is a byte boundary too.
    const size_t readByte = move.read / 8;
    // Example: 4 old rows with the read position in row 2: rows 2 and 3 stay where they are and
    // rows 0 and 1 are copied to rows 4 and 5, so a write position in row 1 moves to row 5.
    std::memcpy(ring.get() + readByte, bits_.get() + readByte, ringBits_ / 8 - readByte);
    std::memcpy(ring.get() + ringBits_ / 8, bits_.get(), readByte);
    SetWritePosition(move(WritePosition()));
    SetPageStart(move(PageStart()));
    SetPageEnd(move(PageEnd()));
    // Queued cuts move by the same rule as the positions.
    events_.Rebase(move);
    bits_ = std::move(ring);
    rows_ = rows;
    ringBits_ = bits;
    return true;
}

bool BandRing::Dot(uint32_t row, uint32_t column) const {
    if (column >= width_) return false;
    const uint8_t* r = Row(row % rows_);
    return (r[column / 8] >> (column % 8)) & 1;
}

void BandRing::ClearRows(uint32_t from, uint32_t to) {
    const uint32_t first = from / width_ % rows_;
    // end is one row past the row of to. Example with 8 rows: from row 6 to row 1 gives first 6,
    // end 2 and count 4, cleared as rows 6 and 7 and then 0 and 1; when to's row lies just before
    // from's, the whole ring is cleared.
    const uint32_t end = (to / width_ + 1) % rows_;
    const uint32_t count = end > first ? end - first : end + rows_ - first;
    const uint32_t rowBytes = width_ / 8;
    const uint32_t firstPiece = std::min(count, rows_ - first);
    std::memset(Row(first), 0, size_t(firstPiece) * rowBytes);
    if (count > firstPiece) std::memset(Row(0), 0, size_t(count - firstPiece) * rowBytes);
}

void BandRing::ReverseRows(uint32_t firstRow, uint32_t rows) {
    uint8_t* p = Row(firstRow);
    for (size_t i = 0, n = size_t(rows) * (width_ / 8); i < n; ++i) p[i] = kBitReverse[p[i]];
}

uint32_t BandRing::RowsToSend() const {
    uint64_t limit;
    EngineEvent e{};
    if (events_.Front(e))
        limit = e.position;
    else if (HoldPage())
        limit = PageStart();
    else
        limit = WritePosition();
    const uint32_t read = ReadPosition();
    // A limit behind the read position lies past the wrap, so only the rows up to the ring's end
    // count now; the rest count once the read position has wrapped.
    if (limit < read) limit = ringBits_;
    return static_cast<uint32_t>(limit / width_ - read / width_);
}

bool BandRing::Finished(uint32_t p) const {
    const uint64_t limit = HoldPage() ? Ahead(PageStart()) : Ahead(WritePosition());
    // The write row itself counts as finished; a position past the ring's end never does.
    return p < ringBits_ && Ahead(p) <= limit;
}

const char* BandRing::Fault() const {
    // Only the first invariant found broken is returned, checked in this order.
    if (ringBits_ != uint64_t(rows_) * width_ || width_ == 0 || width_ % 8 != 0 || !bits_)
        return "the ring's size is not its rows times its width";
    const uint32_t read = ReadPosition();
    const uint32_t write = WritePosition();
    for (uint32_t p : {read, write, PageStart(), PageEnd()})
        if (p >= ringBits_) return "a position is past the ring's end";
    if (read % width_ != 0) return "the read position is not on a row start";
    uint64_t last = 0;
    EngineEvent e{};
    for (size_t i = 0; events_.At(i, e); ++i) {
        if (e.position >= ringBits_ || e.position % width_ != 0) return "a cut is not on a row start";
        const uint64_t at = Ahead(e.position);
        if (at < last) return "the cuts are out of order";
        if (at > Ahead(write)) return "a cut is past the write row";
        last = at;
    }
    return nullptr;
}

}  // namespace Palvo::Printer
