// A string stream that writes numbers as the classic locale does, whatever
// global C++ locale the host set (std::locale::global with digit grouping
// would make a length of 1501 read "1.501"): every stream korax formats
// texts with is one of these.
#pragma once

#include <locale>
#include <sstream>

namespace Misc {

class FluxoClassico : public std::ostringstream {
public:
    FluxoClassico() { imbue(std::locale::classic()); }
};

}  // namespace Misc
