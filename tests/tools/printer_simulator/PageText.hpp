// Test helpers: pages as rows of text ('#' black, '.' white), Esc/POS
// streams built by hand, and a reader of the simulator's BMP files.
#pragma once

#include "tests/support/picture/PictureBmp.hpp"
#include "tools/printer_simulator/PageImage.hpp"

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace printer_sim_test {

using Rows = std::vector<std::string>;

inline Rows Text(const printer_sim::PageImage& page)
{
    Rows rows;
    for (std::uint32_t y = 0; y < page.height; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < page.width; ++x)
            row += page.Dot(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// GS v 0 m xL xH yL yH and the row bytes.
inline std::string Raster(int mode, int widthBytes, const std::vector<std::uint8_t>& rows)
{
    const int height = widthBytes == 0 ? 0 : static_cast<int>(rows.size()) / widthBytes;
    std::string s = "\x1dv0";
    s += static_cast<char>(mode);
    s += static_cast<char>(widthBytes & 0xFF);
    s += static_cast<char>(widthBytes >> 8);
    s += static_cast<char>(height & 0xFF);
    s += static_cast<char>(height >> 8);
    s.append(rows.begin(), rows.end());
    return s;
}

// A one-bit BMP as the simulator writes it (bottom-up, 62-byte header,
// entry 0 white, entry 1 black): nothing when the file is not of that form.
inline std::optional<printer_sim::PageImage> ReadBmp(const std::string& path)
{
    const auto read = test_support::ReadOneBitBmpFile(path);
    if (!read || read->topDown || !read->exactSize || read->dataOffset != 62 || read->declaredSize != read->fileSize)
        return std::nullopt;
    if ((read->palette[0] & 0xFF) != 0xFF || (read->palette[1] & 0xFF) != 0)
        return std::nullopt;  // entry 0 white, entry 1 black
    printer_sim::PageImage page;
    page.width = read->width;
    page.height = read->height;
    page.bits.assign(std::size_t{page.RowBytes()} * page.height, 0);
    for (std::uint32_t y = 0; y < page.height; ++y)
        for (std::uint32_t x = 0; x < page.width; ++x)
            if (read->Dot(x, y))
                page.bits[std::size_t{y} * page.RowBytes() + x / 8] |= static_cast<std::uint8_t>(0x80 >> x % 8);
    return page;
}

}  // namespace printer_sim_test
