#pragma once
// Test helpers: a raster written as a one-bit BMP, and the independent
// decoder (ZXingReader of zxing-cpp-tools) run on it.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "korax/printer/image/RasterImage.hpp"
#include "tests/support/picture/PictureBmp.hpp"

namespace raster_test {

// A one-bit BMP of the raster, each dot `zoom` pixels square, with a white
// border of `margin` dots. Palette entry 0 is white and 1 black, so a set
// raster bit is a set file bit.
inline std::string OneBitBmp(const Palvo::Printer::RasterImage& raster, unsigned zoom, unsigned margin) {
    return test_support::OneBitBmp(raster.width, raster.height,
                                   [&](unsigned x, unsigned y) { return raster.Dot(x, y); }, {zoom, margin});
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
