#pragma once
// Test helpers: a raster written as a one-bit BMP, and the independent
// decoders (ZXingReader of zxing-cpp-tools, zbarimg) run on it.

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

namespace detalhe {

// The standard output of the command run on the raster written to a
// temporary BMP (its path after the command), or nullopt when it fails or
// writes nothing.
inline std::optional<std::string> RunOn(const Palvo::Printer::RasterImage& raster, unsigned zoom, unsigned margin,
                                        const std::string& command, const char* after = "") {
    char path[] = "/tmp/korax_symbol_XXXXXX.bmp";
    const int fd = mkstemps(path, 4);
    if (fd < 0) return std::nullopt;
    close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        out << OneBitBmp(raster, zoom, margin);
    }
    std::optional<std::string> result;
    if (FILE* pipe = popen((command + " " + path + after).c_str(), "r")) {
        std::string output;
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        if (pclose(pipe) == 0 && !output.empty()) result = output;
    }
    unlink(path);
    return result;
}

}  // namespace detalhe

// Runs ZXingReader on the image; the decoded bytes, or nullopt when nothing
// of that format was found.
inline std::optional<std::string> Decode(const Palvo::Printer::RasterImage& raster, const char* format,
                                         unsigned zoom = 4, unsigned margin = 8) {
    return detalhe::RunOn(raster, zoom, margin, std::string("/usr/bin/ZXingReader -bytes -format ") + format);
}

// Runs zbarimg on the image with only the symbology of that configuration
// name enabled ("code128", "qrcode"); the data of the one symbol it found,
// or nullopt when it found none or several.
inline std::optional<std::string> DecodeZbar(const Palvo::Printer::RasterImage& raster, const std::string& type,
                                             unsigned zoom = 4, unsigned margin = 8) {
    std::optional<std::string> out =
        detalhe::RunOn(raster, zoom, margin, "/usr/bin/zbarimg -q --nodbus --raw -Sdisable -S" + type + ".enable", " 2>/dev/null");
    if (!out) return std::nullopt;
    if (!out->empty() && out->back() == '\n') out->pop_back();
    if (out->find('\n') != std::string::npos) return std::nullopt;
    return out;
}

inline bool HaveZbar() { return access("/usr/bin/zbarimg", X_OK) == 0; }
inline bool HaveZXing() { return access("/usr/bin/ZXingReader", X_OK) == 0; }

}  // namespace raster_test
