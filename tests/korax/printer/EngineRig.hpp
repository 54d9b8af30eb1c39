#pragma once
// An engine over a recording device, without a raster thread (the engine
// then runs its output on the test's thread), and its output read back as
// rows of text: '#' black, '.' white.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "korax/printer/engine/Engine.hpp"
#include "korax/printer/fonts/EngineFont.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace engine_test {

inline test_support::RecordingMetrics Metrics(int width = 576, int resolution = 203) {
    test_support::RecordingMetrics m;
    m.printableWidth = width;
    m.resolution = resolution;
    return m;
}

// A one-bit BMP read back: rows from top to bottom.
struct Picture {
    uint32_t width = 0;
    std::vector<std::string> rows;
};

// Decodes the engine's BMP (bottom-up or top-down, palette entry 1 black).
inline Picture DecodeBmp(const std::string& file) {
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 |
               uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 3])) << 24;
    };
    Picture p;
    if (file.size() < 62 || file.compare(0, 2, "BM") != 0) return p;
    p.width = u32(18);
    int32_t height = int32_t(u32(22));
    uint32_t offset = u32(10);
    uint32_t stride = (p.width + 31) / 32 * 4;
    uint32_t rows = uint32_t(height < 0 ? -height : height);
    for (uint32_t r = 0; r < rows; ++r) {
        uint32_t stored = height < 0 ? r : rows - 1 - r;
        std::string line(p.width, '.');
        for (uint32_t x = 0; x < p.width; ++x) {
            size_t at = offset + size_t(stored) * stride + x / 8;
            if (at < file.size() && (uint8_t(file[at]) >> (7 - x % 8)) & 1) line[x] = '#';
        }
        p.rows.push_back(line);
    }
    return p;
}

struct Rig {
    explicit Rig(const test_support::RecordingMetrics& m = Metrics()) : device(m) {
        Palvo::Printer::Fonts::ClearUserGlyphs();
        engine = std::make_unique<Palvo::Printer::Engine>(&device, nullptr);
    }
    ~Rig() { Palvo::Printer::Fonts::ClearUserGlyphs(); }

    void Feed(std::string_view bytes) {
        engine->Interpret(reinterpret_cast<const uint8_t*>(bytes.data()), unsigned(bytes.size()));
    }
    // Everything the stream prints, as a picture of the whole band width.
    Picture Render(std::string_view bytes, bool byteByByte = false) {
        std::ostringstream out;
        engine->BeginBitmapStream(out);
        if (byteByByte)
            for (char c : bytes) Feed(std::string_view(&c, 1));
        else
            Feed(bytes);
        engine->EndBitmapFile();
        return DecodeBmp(out.str());
    }

    test_support::RecordingDriver device;
    std::unique_ptr<Palvo::Printer::Engine> engine;
};

// Rows without trailing white, and without the white rows at the end.
inline std::vector<std::string> Trimmed(const Picture& p) {
    std::vector<std::string> rows;
    for (std::string r : p.rows) {
        r.erase(r.find_last_not_of('.') + 1);
        rows.push_back(r);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

inline std::string Join(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows) s += r + "\n";
    return s;
}

}  // namespace engine_test
