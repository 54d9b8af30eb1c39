#pragma once
// The model lines a printer's reported model name belongs to.

#include <string>
#include <string_view>

namespace Palvo::Printer {

// The fragment a line is recognised by, and its number (the model type of
// detection and of the MODELO setting). Tested in this order: "4780" comes
// before "478", so that a VX4780 is not taken for a VX478.
struct ModelNameFragment {
    std::string_view fragment;
    int line;
};
inline constexpr ModelNameFragment kModelNameFragments[] = {
    {"462", 1}, {"693", 2}, {"4780", 5}, {"478", 3}, {"KESTRA", 4}, {"TALMA", 6},
};

// The line of a model name as the printer reports it: the first fragment
// found anywhere in the name, upper-cased; 0 when none is (no model's name).
// The name is raw device bytes and may hold zero bytes, which do not end it.
[[nodiscard]] int ModelLineOf(std::string_view name);

// The model name an identification reply holds, when it is one a printer of
// these lines reports: its text up to the first control byte names a model
// line (what follows is the printer's, and is kept; the zero bytes, blanks
// and line ends that pad it at the end are not part of it). Anything else (a
// web server's or proxy's answer, an echo of the request, garbage, a zero
// byte inside the name) is no printer's name: empty.
[[nodiscard]] std::string ModelNameIn(std::string_view reply);

}  // namespace Palvo::Printer
