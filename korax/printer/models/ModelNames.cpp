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

}  // namespace Palvo::Printer
