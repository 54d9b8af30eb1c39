#pragma once
// Checks of the device tests that print through the fake printer's thread:
// a bounded wait for what that thread does, and a printer row's bytes as
// the dots they print.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// Polls done() every 5 ms until it holds (true) or timeoutMs of the
// steady clock have passed (false). Real time on purpose: a test that moves
// the library's clock still waits for the printer's thread in real time.
template <class F>
bool WaitFor(F done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The dots of one raster row as a printer takes its bytes: the leftmost
// dot is the most significant bit of the first byte; true is black.
inline std::vector<bool> Dots(const std::string& bytes) {
    std::vector<bool> row(bytes.size() * 8);
    for (std::size_t x = 0; x < row.size(); ++x)
        row[x] = (static_cast<std::uint8_t>(bytes[x / 8]) >> (7 - x % 8)) & 1;
    return row;
}

}  // namespace test_support
