/*
 * Finds a model name's line by fragment, and keeps an identification reply only when its leading
 * printable text names one.
 */
#include "korax/printer/models/ModelNames.hpp"

#include <string>

namespace Palvo::Printer {

int ModelLineOf(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const ModelNameFragment& f : kModelNameFragments)
        if (upper.find(f.fragment) != std::string::npos) return f.line;
    return 0;
}

std::string ModelNameIn(std::string_view reply) {
    while (!reply.empty() && (reply.back() == '\0' || reply.back() == ' ' || reply.back() == '\r' || reply.back() == '\n'))
        reply.remove_suffix(1);
    // Stops at the first control byte or DEL; only that stretch is matched, but the whole trimmed
    // reply is returned.
    std::size_t text = 0;
    while (text < reply.size() && static_cast<unsigned char>(reply[text]) >= 0x20 && reply[text] != 0x7F) ++text;
    if (ModelLineOf(reply.substr(0, text)) == 0) return {};
    return std::string(reply);
}

}  // namespace Palvo::Printer
