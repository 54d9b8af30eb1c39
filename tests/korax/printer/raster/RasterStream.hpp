#pragma once
// Test helper: what a printer received, read back. The GS v 0 images are
// stacked into one picture (rows top to bottom, true = black, the leftmost
// dot the most significant bit as the printer takes it), with the slice
// sizes, the cuts (GS V) and where each cut came.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/picture/PictureBmp.hpp"

namespace raster_test {

struct Stream {
    unsigned widthBytes = 0;              // of the last image
    std::vector<std::vector<bool>> rows;  // every image row, in order
    std::vector<unsigned> slices;         // rows of each GS v 0
    std::vector<std::size_t> cutsAfterRow;  // rows received before each cut
    bool malformed = false;
};

// `withRows` false: the commands only (slices, cuts, where the cuts came),
// without the rows' dots, a look cheap enough for a wait's every turn.
inline Stream Read(const std::string& bytes, bool withRows = true) {
    Stream s;
    std::size_t rowCount = 0;
    auto at = [&](std::size_t i) { return static_cast<uint8_t>(bytes[i]); };
    for (std::size_t i = 0; i < bytes.size();) {
        if (at(i) == 0x1D && i + 1 < bytes.size() && bytes[i + 1] == 'v') {
            if (i + 8 > bytes.size() || bytes[i + 2] != '0') {
                s.malformed = true;
                break;
            }
            unsigned w = at(i + 4) | at(i + 5) << 8;
            unsigned h = at(i + 6) | at(i + 7) << 8;
            std::size_t data = i + 8;
            if (data + std::size_t(w) * h > bytes.size()) {
                s.malformed = true;
                break;
            }
            s.widthBytes = w;
            s.slices.push_back(h);
            rowCount += h;
            for (unsigned r = 0; withRows && r < h; ++r) {
                std::vector<bool> row(w * 8);
                for (unsigned x = 0; x < w * 8; ++x)
                    row[x] = (at(data + r * w + x / 8) >> (7 - x % 8)) & 1;
                s.rows.push_back(std::move(row));
            }
            i = data + std::size_t(w) * h;
        } else if (at(i) == 0x1D && i + 2 < bytes.size() && bytes[i + 1] == 'V') {
            s.cutsAfterRow.push_back(rowCount);
            i += (at(i + 2) >= 65) ? 4 : 3;  // GS V m [n]
        } else {
            ++i;
        }
    }
    return s;
}

// The cuts in what a printer received.
inline std::size_t Cuts(const std::string& bytes) { return Read(bytes, false).cutsAfterRow.size(); }

// The rows [first, first + count) as a one-bit BMP (top-down).
inline void WriteBmp(const std::string& path, const Stream& s, std::size_t first, std::size_t count) {
    const auto dark = [&](unsigned x, unsigned y) { return first + y < s.rows.size() && s.rows[first + y][x]; };
    test_support::WriteFile(path, test_support::OneBitBmp(s.widthBytes * 8, static_cast<unsigned>(count), dark,
                                                          {1, 0, test_support::RowOrder::TopDown}));
}

// The text of the QR code found by /usr/bin/ZXingReader; empty when none.
inline std::string DecodeQR(const std::string& path) {
    const std::string command = "/usr/bin/ZXingReader -format QRCode '" + path + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return {};
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
    auto p = out.find("Text:");
    if (p == std::string::npos) return {};
    auto q1 = out.find('"', p);
    auto q2 = q1 == std::string::npos ? q1 : out.find('"', q1 + 1);
    return q2 == std::string::npos ? std::string() : out.substr(q1 + 1, q2 - q1 - 1);
}

}  // namespace raster_test
