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
    while (!reply.empty() && (reply.back() == '\0' || reply.back() == ' ')) reply.remove_suffix(1);
    for (char c : reply) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return {};
    }
    if (ModelLineOf(reply) == 0) return {};
    return std::string(reply);
}

}  // namespace Palvo::Printer
