// Test helper: writes module rows as a one-bit BMP file and decodes it with
// the ZXingReader program of zxing-cpp-tools, an independent reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zxing_test {

inline constexpr const char* kReader = "/usr/bin/ZXingReader";

inline bool ReaderAvailable() { return ::access(kReader, X_OK) == 0; }

// rows[y][x]: true for a dark module.
using Modules = std::vector<std::vector<bool>>;

// Writes a bottom-up one-bit BMP (entry 0 white, entry 1 black), each module
// `scale` pixels square, with a quiet zone of `quiet` modules.
inline void WriteOneBitBmp(const std::string& path, const Modules& modules, int scale, int quiet) {
    const int mw = modules.empty() ? 0 : static_cast<int>(modules[0].size());
    const int mh = static_cast<int>(modules.size());
    const int width = (mw + 2 * quiet) * scale;
    const int height = (mh + 2 * quiet) * scale;
    const int rowBytes = (width + 31) / 32 * 4;
    std::vector<std::uint8_t> bmp(62 + static_cast<std::size_t>(rowBytes) * height, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 62);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 1;
    put32(46, 2);
    bmp[54] = bmp[55] = bmp[56] = 0xFF;  // entry 0 white, entry 1 black
    for (int y = 0; y < height; ++y) {
        const int my = y / scale - quiet;
        std::uint8_t* row = bmp.data() + 62 + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const int mx = x / scale - quiet;
            if (my >= 0 && my < mh && mx >= 0 && mx < mw && modules[my][mx]) row[x / 8] |= 0x80 >> (x % 8);
        }
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                                static_cast<std::streamsize>(bmp.size()));
}

struct Decoded {
    std::string bytes;  // the symbol's data bytes
    int errorLevel = -1;
};

// Runs the reader on the file; nothing when it finds no PDF417 symbol.
inline std::optional<Decoded> Decode(const std::string& path) {
    const std::string command = std::string(kReader) + " -format PDF417 '" + path + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) output.append(buffer, n);
    std::istringstream lines(output);
    std::optional<Decoded> result;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Bytes:", 0) == 0) {
            result.emplace();
            std::istringstream hex(line.substr(6));
            for (unsigned v; hex >> std::hex >> v;) result->bytes.push_back(static_cast<char>(v));
        } else if (line.rfind("EC Level:", 0) == 0 && result) {
            result->errorLevel = std::stoi(line.substr(9));
        }
    }
    return result;
}

// A file name of its own for the running test, in the test temporary folder.
inline std::string TempPath(const std::string& stem) {
    return ::testing::TempDir() + stem + "-" + std::to_string(::getpid()) + ".bmp";
}

}  // namespace zxing_test
