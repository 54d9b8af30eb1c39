/*
 * Splits a page-name pattern into the text before and after its single "%d", resolving "%%" as it
 * goes, and refuses bad patterns in the constructor. For then joins the two parts around a page
 * number.
 */
#include "tools/printer_simulator/OutputPattern.hpp"

#include <stdexcept>

namespace printer_sim {

namespace {

// The check ignores case, so "page.BMP" passes. A name shorter than four characters fails.
[[nodiscard]] bool EndsInBmp(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return tail == ".bmp";
}

}  // namespace

OutputPattern::OutputPattern(const std::string& pattern)
{
    bool number = false;
    // Text goes into before_ until the first "%d", then into after_.
    std::string* into = &before_;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            *into += pattern[i];
            continue;
        }
        // A "%" at the very end reads '\0' here and falls to the throw below.
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (next == '%') {
            *into += '%';
        } else if (next == 'd' && !number) {
            number = true;
            into = &after_;
        } else {
            throw std::invalid_argument("the output pattern takes one %d and %% only");
        }
        // Skips the character after "%", which has been handled. "out/%d%%.bmp" gives before_
        // "out/" and after_ "%.bmp".
        ++i;
    }
    if (!number)
        throw std::invalid_argument("the output pattern needs a %d for the page number");
    // Only after_ is checked, so ".bmp" must follow the "%d": "a.bmp%d" is refused.
    if (!EndsInBmp(after_))
        throw std::invalid_argument("the output pattern must end in .bmp (pages are BMP files)");
}

// "out/receipt-%d.bmp" with page 3 gives "out/receipt-3.bmp".
std::string OutputPattern::For(int page) const
{
    return before_ + std::to_string(page) + after_;
}

}  // namespace printer_sim
