// Test helper: writes module rows as a one-bit BMP file and decodes it with
// the ZXingReader program of zxing-cpp-tools, an independent reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/picture/PictureBmp.hpp"

namespace zxing_test {

inline constexpr const char* kReader = "/usr/bin/ZXingReader";

inline bool ReaderAvailable() { return ::access(kReader, X_OK) == 0; }

// rows[y][x]: true for a dark module.
using Modules = std::vector<std::vector<bool>>;

// Writes a bottom-up one-bit BMP (entry 0 white, entry 1 black), each module
// `scale` pixels square, with a quiet zone of `quiet` modules.
inline void WriteOneBitBmp(const std::string& path, const Modules& modules, int scale, int quiet) {
    const unsigned width = modules.empty() ? 0 : static_cast<unsigned>(modules[0].size());
    const unsigned height = static_cast<unsigned>(modules.size());
    test_support::WriteFile(path, test_support::OneBitBmp(
                                      width, height, [&](unsigned x, unsigned y) { return bool(modules[y][x]); },
                                      {static_cast<unsigned>(scale), static_cast<unsigned>(quiet)}));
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
