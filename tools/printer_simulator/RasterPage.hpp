#pragma once
// What a receipt printer prints from an Esc/POS stream, as one-bit pages.

#include "tools/fake_printer/EscPosScanner.hpp"
#include "tools/printer_simulator/PageImage.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace printer_sim {

// Decodes an Esc/POS byte stream the way a printer in standard mode moves
// its paper, keeping only the dots of raster images:
// - GS v 0 m xL xH yL yH + x * y bytes (m 0 to 3, or 48 to 51): the rows
//   are added below the page; m 1 doubles the width, m 2 the height, m 3
//   both. Any other m is skipped with its payload;
// - ESC J n: n white rows; LF: one line of white rows (line spacing, 30 dots
//   until ESC 3 n sets n; ESC 2 and ESC @ put 30 back); ESC d n: n lines;
// - GS V m (m 0, 1, 48, 49; 97, 98, 103, 104 with their extra byte): the
//   page ends; GS V 65 n and GS V 66 n first feed n white rows.
// Text and every other command are parsed (parameters and payloads skipped,
// so an image byte is never taken for a command) and print nothing.
//
// The page is as wide as the paper or the widest row, whichever is more; a
// cut with nothing printed since the last one makes no page. A page that
// reaches kMaxRows rows ends there as if cut, and dots past kMaxWidth are
// dropped, so a bad stream cannot take all memory.
class RasterPage : private fake_printer::EscPosSink {
public:
    static constexpr std::uint32_t kMaxWidth = 4096;
    static constexpr std::uint32_t kMaxRows = 1u << 17;
    static constexpr unsigned kDefaultLineSpacing = 30;  // 1/6 inch at 180 dpi

    explicit RasterPage(std::uint32_t paperWidth = 512);
    RasterPage(const RasterPage&) = delete;
    RasterPage& operator=(const RasterPage&) = delete;

    // The stream may be cut anywhere between calls.
    void Feed(const std::uint8_t* data, std::size_t length);
    void Feed(std::string_view bytes);
    // A new connection: a half-read command is forgotten. The page and the
    // line spacing stay, as they do in a printer.
    void Restart();

    // The pages ended since the last call, in order.
    [[nodiscard]] std::vector<PageImage> TakeFinished();
    // Rows printed since the last cut.
    [[nodiscard]] std::uint32_t UnfinishedRows() const { return static_cast<std::uint32_t>(rows_.size()); }
    // The page in progress (possibly 0 rows high); it is forgotten.
    [[nodiscard]] PageImage TakeUnfinished();

private:
    void OnCommand(const std::uint8_t* bytes, std::size_t length) override;
    void OnPayload(const std::uint8_t* bytes, std::size_t length) override;
    void OnText(std::uint8_t byte) override;

    void StartRaster(std::uint8_t mode, std::uint32_t widthBytes, std::uint32_t height);
    void EmitRasterRow();
    void AddRow(const std::vector<std::uint8_t>& row);
    void FeedRows(std::uint32_t whiteRows);
    void Cut();

    // An image being received: its row bytes come in payload pieces.
    struct Raster {
        bool active = false;
        unsigned scaleX = 1, scaleY = 1;
        std::uint32_t widthBytes = 0;
        std::uint32_t rowsLeft = 0;
        std::vector<std::uint8_t> row;     // the bytes of the row being read
        std::vector<std::uint8_t> scaled;  // the row as printed
    };

    const std::uint32_t paperWidth_;
    fake_printer::EscPosScanner scanner_;
    Raster raster_;
    unsigned lineSpacing_ = kDefaultLineSpacing;
    std::vector<std::vector<std::uint8_t>> rows_;  // a white row is empty
    std::uint32_t widestRow_ = 0;                  // bytes
    std::vector<PageImage> finished_;
};

}  // namespace printer_sim
