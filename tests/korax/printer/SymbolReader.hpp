#pragma once
// Test helpers: a raster written as a one-bit BMP, and the independent
// decoder (ZXingReader of zxing-cpp-tools) run on it.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "korax/printer/image/RasterImage.hpp"

namespace raster_test {

inline void PutLittleEndian(std::string& out, unsigned long value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A one-bit BMP of the raster, each dot `zoom` pixels square, with a white
// border of `margin` dots. Palette entry 0 is white and 1 black, so a set
// raster bit is a set file bit.
inline std::string OneBitBmp(const Palvo::Printer::RasterImage& raster, unsigned zoom, unsigned margin) {
    const unsigned width = (raster.width + 2 * margin) * zoom;
    const unsigned height = (raster.height + 2 * margin) * zoom;
    const unsigned rowBytes = ((width + 31) / 32) * 4;
    std::string file = "BM";
    PutLittleEndian(file, 14 + 40 + 8 + rowBytes * height, 4);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, 14 + 40 + 8, 4);
    PutLittleEndian(file, 40, 4);
    PutLittleEndian(file, width, 4);
    PutLittleEndian(file, height, 4);  // positive: bottom-up rows
    PutLittleEndian(file, 1, 2);
    PutLittleEndian(file, 1, 2);
    PutLittleEndian(file, 0, 4);
    PutLittleEndian(file, rowBytes * height, 4);
    PutLittleEndian(file, 2835, 4);
    PutLittleEndian(file, 2835, 4);
    PutLittleEndian(file, 2, 4);
    PutLittleEndian(file, 0, 4);
    file += std::string("\xFF\xFF\xFF\x00\x00\x00\x00\x00", 8);
    for (unsigned y = height; y-- > 0;) {
        std::string row(rowBytes, '\0');
        for (unsigned x = 0; x < width; ++x) {
            const unsigned column = x / zoom, line = y / zoom;
            if (column < margin || line < margin) continue;
            if (raster.Dot(column - margin, line - margin))
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        file += row;
    }
    return file;
}

// Runs ZXingReader on the image; the decoded bytes, or nullopt when nothing
// of that format was found.
inline std::optional<std::string> Decode(const Palvo::Printer::RasterImage& raster, const char* format,
                                         unsigned zoom = 4, unsigned margin = 8) {
    char path[] = "/tmp/korax_symbol_XXXXXX.bmp";
    const int fd = mkstemps(path, 4);
    if (fd < 0) return std::nullopt;
    close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        out << OneBitBmp(raster, zoom, margin);
    }
    const std::string command = std::string("/usr/bin/ZXingReader -bytes -format ") + format + " " + path;
    std::optional<std::string> result;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::string output;
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        if (pclose(pipe) == 0 && !output.empty()) result = output;
    }
    unlink(path);
    return result;
}

}  // namespace raster_test
