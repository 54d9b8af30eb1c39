#pragma once
// The band ring: the engine's one-bit paper, its positions and the cuts
// queued between its rows.
//
// Width() bits a row, Rows() rows. A band position is a bit index
// row * Width() + column; inside a row the least significant bit of a byte
// is the leftmost dot and 1 is black. The renderer (the caller's thread)
// owns the write position, the page start and the page end; the output owns
// the read position. Each moves its own position only after the rows it
// covers are complete (release) and reads the other's with acquire, so
// neither locks for them. Rows from the read row up to the write row (in
// page mode: the page start) are finished; sent rows are cleared by the
// output.
//
// Invariants (Fault): every position inside the ring, the read position on
// a row start, and, going forward round the ring from it, the queued cuts
// on row starts and in order, none past the write row. Growth and a width
// change move every position of the ring here, in one step, with no
// renderer or output running meanwhile.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "korax/printer/engine/EventQueue.hpp"

namespace Palvo::Printer {

// Each byte with its bits in the other order: the band's (least significant
// bit leftmost) to the printer's, and back.
inline constexpr std::array<uint8_t, 256> kBitReverse = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        uint8_t r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) r |= uint8_t(0x80 >> b);
        t[i] = r;
    }
    return t;
}();

class BandRing {
public:
    // How a position moves when the ring grows: the rows from the read
    // position to the old end stay where they are, those that had wrapped
    // to the old start follow them, so every position keeps its distance
    // from the read position.
    struct Move {
        uint32_t read = 0;
        uint64_t oldBits = 0;
        [[nodiscard]] uint32_t operator()(uint32_t p) const { return p < read ? static_cast<uint32_t>(p + oldBits) : p; }
    };

    // A new zeroed ring of `rows` rows of `width` bits (a multiple of 8),
    // every position at 0 and no cut queued. Throws std::bad_alloc.
    void Reset(uint32_t width, uint32_t rows);
    void Release() { bits_.reset(); }
    // The ring taken to `rows` rows (more than now), every position of its
    // own moved; the move, for the positions others keep. False without
    // memory: nothing changed.
    [[nodiscard]] bool Grow(uint32_t rows, Move& move);

    [[nodiscard]] uint32_t Width() const { return width_; }
    [[nodiscard]] uint32_t Rows() const { return rows_; }
    [[nodiscard]] uint64_t Bits() const { return ringBits_; }
    [[nodiscard]] uint32_t RowBytes(uint32_t row) const { return row * (width_ / 8); }
    [[nodiscard]] uint32_t RowStart(uint32_t position) const { return position - position % width_; }
    // The position `rows` rows further round the ring.
    [[nodiscard]] uint32_t Advance(uint32_t position, uint64_t rows) const {
        return static_cast<uint32_t>((position + rows * width_) % ringBits_);
    }
    [[nodiscard]] uint8_t* Row(uint32_t row) { return bits_.get() + RowBytes(row); }
    [[nodiscard]] const uint8_t* Row(uint32_t row) const { return bits_.get() + RowBytes(row); }
    [[nodiscard]] bool Dot(uint32_t row, uint32_t column) const;
    // Clears the rows from the row of `from` to the row of `to`, both
    // included, round the ring.
    void ClearRows(uint32_t from, uint32_t to);
    // The rows from firstRow (inside the ring, not wrapping) put into the
    // printer's bit order (most significant bit leftmost).
    void ReverseRows(uint32_t firstRow, uint32_t rows);

    [[nodiscard]] uint32_t WritePosition() const { return write_.load(std::memory_order_acquire); }
    [[nodiscard]] uint32_t ReadPosition() const { return read_.load(std::memory_order_acquire); }
    [[nodiscard]] uint32_t PageStart() const { return pageStart_.load(std::memory_order_acquire); }
    [[nodiscard]] uint32_t PageEnd() const { return pageEnd_.load(std::memory_order_acquire); }
    void SetWritePosition(uint32_t p) { write_.store(p, std::memory_order_release); }
    void SetReadPosition(uint32_t p) { read_.store(p, std::memory_order_release); }
    void SetPageStart(uint32_t p) { pageStart_.store(p, std::memory_order_release); }
    void SetPageEnd(uint32_t p) { pageEnd_.store(p, std::memory_order_release); }
    // Page mode as the output sees it: the page start bounds what it sends.
    [[nodiscard]] bool HoldPage() const { return holdPage_.load(std::memory_order_acquire); }
    void SetHoldPage(bool on) { holdPage_.store(on, std::memory_order_release); }
    [[nodiscard]] uint32_t WriteRow() const { return WritePosition() / width_; }
    // Finished rows ahead of the read position (to the ring's end at most),
    // not counting those behind the first queued cut.
    [[nodiscard]] uint32_t RowsToSend() const;
    // No finished row and no cut is left to send.
    [[nodiscard]] bool IsIdle() const { return ReadPosition() / width_ == WriteRow() && events_.Empty(); }
    // Rows from the read row to the write row.
    [[nodiscard]] uint32_t HeldRows() const { return (WriteRow() + rows_ - ReadPosition() / width_) % rows_; }
    // Whether position p lies in the finished rows: from the read position
    // forward, not past the write row (in page mode: the page start).
    [[nodiscard]] bool Finished(uint32_t p) const;

    [[nodiscard]] EventQueue& Events() { return events_; }
    [[nodiscard]] const EventQueue& Events() const { return events_; }

    // Null while the invariants hold, else the one that does not. Called
    // with neither the renderer nor the output moving a position.
    [[nodiscard]] const char* Fault() const;

private:
    // Zeroed storage from calloc: a ring of half a megabyte comes from
    // fresh pages, which need no clearing and are touched only as rows are
    // written.
    struct FreeBits {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    // Rows ahead of the read position, round the ring.
    [[nodiscard]] uint64_t Ahead(uint32_t p) const { return ((p + ringBits_ - ReadPosition()) % ringBits_) / width_; }

    std::unique_ptr<uint8_t[], FreeBits> bits_;
    uint32_t width_ = 0;
    uint32_t rows_ = 0;
    uint64_t ringBits_ = 0;
    std::atomic<uint32_t> write_{0};
    std::atomic<uint32_t> read_{0};
    std::atomic<uint32_t> pageStart_{0};
    std::atomic<uint32_t> pageEnd_{0};
    std::atomic<bool> holdPage_{false};
    EventQueue events_;
};

}  // namespace Palvo::Printer
