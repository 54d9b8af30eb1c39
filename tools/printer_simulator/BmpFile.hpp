#pragma once
// Pages as one-bit BMP files.

#include "tools/printer_simulator/PageImage.hpp"

#include <string>

namespace printer_sim {

// The page as a one-bit BMP: a 14-byte file header, a 40-byte information
// header, the palette (entry 0 white, entry 1 black) and the rows from the
// bottom up, each padded to 4 bytes; `dotsPerInch` gives the pixels per
// metre. Every reader of the format takes this form.
[[nodiscard]] std::string EncodeBmp(const PageImage& page, unsigned dotsPerInch);

// Writes EncodeBmp to path through a temporary file beside it, renamed into
// place, so that a reader never sees half a file. Throws std::runtime_error
// ("cannot write <path>: <reason>").
void WriteBmp(const PageImage& page, unsigned dotsPerInch, const std::string& path);

}  // namespace printer_sim
