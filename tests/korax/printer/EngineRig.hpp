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
#include "tests/support/picture/PictureBmp.hpp"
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

// Decodes the engine's BMP (bottom-up or top-down, palette entry 1 black);
// an empty picture when the file is no one-bit BMP.
inline Picture DecodeBmp(const std::string& file) {
    Picture p;
    if (const auto read = test_support::ReadOneBitBmp(file)) {
        p.width = read->width;
        p.rows = read->Rows();
    }
    return p;
}

// A byte string from a literal, NUL bytes included.
template <size_t N>
std::string B(const char (&s)[N]) {
    return std::string(s, N - 1);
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
        EXPECT_TRUE(engine->BeginBitmapStream(out));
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
