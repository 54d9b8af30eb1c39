// The band ring on its own: its invariant check, what the output may send,
// and growth with positions wrapped past the ring's end (seeded generator,
// every position and every finished row checked after the move).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "korax/printer/engine/BandRing.hpp"

namespace {

using Palvo::Printer::BandRing;
using Palvo::Printer::kFullCut;

constexpr uint32_t kWidth = 16;  // two bytes a row
constexpr uint32_t kRows = 8;

// Positions count dots from the ring's start, kWidth to a row: At(2, 3) is 2 x 16 + 3 = 35, and 8
// rows hold 128.
uint32_t At(uint32_t row, uint32_t column = 0) { return row * kWidth + column; }

// A ring of 8 rows with the read row 5 and the write row 2 of the next turn
// (rows 5, 6, 7, 0, 1 finished), a cut at row 7 and one at row 1.
void Wrapped(BandRing& ring) {
    ring.Reset(kWidth, kRows);
    ring.SetReadPosition(At(5));
    ring.SetWritePosition(At(2, 3));
    ring.SetPageStart(At(2));
    ring.SetPageEnd(At(2));
    // Counted from read row 5, row 7 comes before row 1, so the cuts are queued in ring order.
    ring.Events().Push({kFullCut, At(7)});
    ring.Events().Push({kFullCut, At(1)});
}

// Each case spoils the wrapped ring one way. A cut at row 6 is queued last but, counted from read
// row 5, lies before the cut at 1. One at row 3 lies past write row 2, while one on the write row
// passes.
TEST(BandRingFault, NamesTheInvariantThatDoesNotHold) {
    struct Case {
        const char* name;
        void (*spoil)(BandRing&);
        const char* fault;  // null: the invariants hold
    } const cases[] = {
        {"wrapped, as built", [](BandRing&) {}, nullptr},
        {"write at the ring's end", [](BandRing& r) { r.SetWritePosition(At(kRows)); }, "a position is past the ring's end"},
        {"page end past the end", [](BandRing& r) { r.SetPageEnd(At(kRows) + 1); }, "a position is past the ring's end"},
        {"read inside a row", [](BandRing& r) { r.SetReadPosition(At(5, 8)); }, "the read position is not on a row start"},
        {"cut inside a row", [](BandRing& r) { r.Events().Push({kFullCut, At(1, 1)}); }, "a cut is not on a row start"},
        {"cut before the last one", [](BandRing& r) { r.Events().Push({kFullCut, At(6)}); }, "the cuts are out of order"},
        {"cut past the write row", [](BandRing& r) { r.Events().Push({kFullCut, At(3)}); }, "a cut is past the write row"},
        {"cut on the write row", [](BandRing& r) { r.Events().Push({kFullCut, At(2)}); }, nullptr},
        {"read caught up, no cuts",
         [](BandRing& r) {
             r.Events().Clear();
             // Read may stand at the write row's start even though writing is three dots into that
             // row.
             r.SetReadPosition(At(2));
         },
         nullptr},
    };
    for (const Case& c : cases) {
        BandRing ring;
        Wrapped(ring);
        c.spoil(ring);
        const char* fault = ring.Fault();
        EXPECT_EQ(std::string(fault ? fault : "none"), std::string(c.fault ? c.fault : "none")) << c.name;
    }
}

// From read row 5 the cut at 7 leaves rows 5 and 6. Without cuts, the wrapped write stops the
// count at the ring's end, 8 - 5 = 3, though rows 0 and 1 are finished too.
TEST(BandRing, RowsToSendStopAtACutThePageStartOrTheRingsEnd) {
    struct Case {
        const char* name;
        void (*set)(BandRing&);
        uint32_t rows;
    } const cases[] = {
        {"up to the first cut", [](BandRing&) {}, 2},
        {"write wrapped: to the ring's end",
         [](BandRing& r) { r.Events().Clear(); },
         kRows - 5},
        {"page mode: up to the page start",
         [](BandRing& r) {
             r.Events().Clear();
             r.SetReadPosition(At(0));
             r.SetPageStart(At(1));
             r.SetHoldPage(true);
         },
         1},
        {"a cut at the read row: no rows",
         [](BandRing& r) { r.SetReadPosition(At(7)); },
         0},
        {"caught up",
         [](BandRing& r) {
             r.Events().Clear();
             r.SetReadPosition(At(2));
         },
         0},
    };
    for (const Case& c : cases) {
        BandRing ring;
        Wrapped(ring);
        c.set(ring);
        EXPECT_EQ(ring.RowsToSend(), c.rows) << c.name;
    }
}

// Rows of a ring filled with a pattern that names each row's distance from
// the read row, so that a row moved to the wrong place shows.
uint8_t Pattern(uint64_t distance, uint32_t byte) { return static_cast<uint8_t>(distance * 7 + byte * 3 + 1); }

TEST(BandRing, GrowthKeepsEveryPositionAndRowAtItsDistanceFromTheReadRow) {
    // The fixed seed repeats the trials exactly; each ring has 2 to 31 rows and 0 to rows - 1
    // finished rows ahead of the read row.
    std::mt19937 random(40);
    for (int trial = 0; trial < 300; ++trial) {
        const uint32_t rows = 2 + random() % 30;
        BandRing ring;
        ring.Reset(kWidth, rows);
        const uint32_t readRow = random() % rows;
        const uint32_t held = random() % rows;  // finished rows ahead of it
        const uint32_t read = At(readRow);
        const uint32_t write = ring.Advance(read, held) + random() % kWidth;
        const bool page = random() % 2 != 0;
        ring.SetReadPosition(read);
        ring.SetWritePosition(write);
        ring.SetPageStart(ring.RowStart(write));
        // The page end lies fewer rows past the page start than remain unfinished, and on the page
        // start when held is 0.
        ring.SetPageEnd(ring.Advance(ring.RowStart(write), held == 0 ? 0 : random() % (rows - held)));
        ring.SetHoldPage(page);
        std::vector<uint32_t> cuts;
        // Up to three cuts, each 0 to 2 rows past the last and within the finished rows; a step of
        // 0 repeats a position, so equal cuts must pass the fault check below.
        for (uint32_t d = 0, n = random() % 4; n > 0 && d <= held; d += random() % 3, --n) {
            cuts.push_back(ring.Advance(read, d));
            ring.Events().Push({kFullCut, cuts.back()});
        }
        for (uint32_t d = 0; d <= held; ++d)
            for (uint32_t b = 0; b < kWidth / 8; ++b) ring.Row((readRow + d) % rows)[b] = Pattern(d, b);
        ASSERT_EQ(ring.Fault(), nullptr) << "trial " << trial;

        // Distance ahead of the read position in dots; adding Bits first keeps the unsigned
        // subtraction from wrapping: with 128 dots, read 80 and position 35 give (35 + 128 - 80) %
        // 128 = 83.
        auto ahead = [&ring](uint32_t p) { return (p + ring.Bits() - ring.ReadPosition()) % ring.Bits(); };
        const uint64_t writeAhead = ahead(write), pageStartAhead = ahead(ring.PageStart()),
                       pageEndAhead = ahead(ring.PageEnd());
        // A position kept outside the ring, carried over only through the move that Grow fills in.
        const uint32_t outside = ring.Advance(read, random() % rows);  // a position kept elsewhere
        const uint64_t outsideAhead = ahead(outside);
        const uint32_t toSend = ring.RowsToSend();
        std::vector<uint64_t> cutsAhead;
        for (uint32_t c : cuts) cutsAhead.push_back(ahead(c));

        BandRing::Move move;
        const uint32_t grown = rows * (2 + random() % 3);
        ASSERT_TRUE(ring.Grow(grown, move));
        ASSERT_EQ(ring.Rows(), grown);
        EXPECT_EQ(ring.Fault(), nullptr) << "trial " << trial;
        // Read keeps its absolute value; every other position keeps its distance ahead of it,
        // hence the comparisons through ahead.
        EXPECT_EQ(ring.ReadPosition(), read) << "trial " << trial;
        EXPECT_EQ(ahead(ring.WritePosition()), writeAhead) << "trial " << trial;
        EXPECT_EQ(ahead(ring.PageStart()), pageStartAhead) << "trial " << trial;
        EXPECT_EQ(ahead(ring.PageEnd()), pageEndAhead) << "trial " << trial;
        EXPECT_EQ(ahead(move(outside)), outsideAhead) << "trial " << trial;
        // A stop at the old ring's end may fall away, so more rows can become sendable, not fewer.
        EXPECT_GE(ring.RowsToSend(), toSend) << "trial " << trial;
        Palvo::Printer::EngineEvent e{};
        for (size_t i = 0; i < cuts.size(); ++i) {
            ASSERT_TRUE(ring.Events().At(i, e));
            EXPECT_EQ(ahead(e.position), cutsAhead[i]) << "trial " << trial << " cut " << i;
        }
        // Finished rows continue from the read row with indices now wrapping at grown; every row
        // past them comes out blank.
        for (uint32_t d = 0; d <= held; ++d)
            for (uint32_t b = 0; b < kWidth / 8; ++b)
                ASSERT_EQ(ring.Row((readRow + d) % grown)[b], Pattern(d, b)) << "trial " << trial << " row " << d;
        for (uint32_t d = held + 1; d < grown; ++d)
            for (uint32_t b = 0; b < kWidth / 8; ++b)
                ASSERT_EQ(ring.Row((readRow + d) % grown)[b], 0) << "trial " << trial << " row " << d;
    }
}

TEST(BandRing, ResetToAnotherWidthStartsEveryPositionAndTheQueueAgain) {
    BandRing ring;
    Wrapped(ring);
    ring.Row(6)[0] = 0xFF;
    // The same 128 dots at 32 by 4, yet every position and the queue are cleared, and so are the
    // dots written to old row 6, which start at dot 6 x 16 = 96, the first eight dots of new row
    // 3.
    ring.Reset(32, 4);
    EXPECT_EQ(ring.Fault(), nullptr);
    EXPECT_EQ(ring.Width(), 32u);
    EXPECT_EQ(ring.Bits(), 128u);
    for (uint32_t p : {ring.ReadPosition(), ring.WritePosition(), ring.PageStart(), ring.PageEnd()}) EXPECT_EQ(p, 0u);
    EXPECT_TRUE(ring.Events().Empty());
    EXPECT_TRUE(ring.IsIdle());
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 32; ++c) EXPECT_FALSE(ring.Dot(r, c));
}

}  // namespace
