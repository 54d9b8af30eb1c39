#pragma once
// The file names of the written pages.

#include <string>

namespace printer_sim {

// A name pattern such as "out/receipt-%d.bmp": "%d" stands for the page
// number (from 1) and must appear exactly once, "%%" for a percent sign;
// any other "%" is refused, and so is a name that does not end in ".bmp"
// (the pages are BMP files). The text is never handed to printf.
class OutputPattern {
public:
    // Throws std::invalid_argument with a fixed message for a bad pattern.
    explicit OutputPattern(const std::string& pattern);

    [[nodiscard]] std::string For(int page) const;

private:
    std::string before_, after_;  // around %d, with %% already resolved
};

}  // namespace printer_sim
