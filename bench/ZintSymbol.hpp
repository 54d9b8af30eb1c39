#pragma once
// One zint symbol for a whole benchmark, cleared between encodings, so zint
// pays for no allocation of its own symbol per run.

#include <zint.h>

#include <memory>

namespace kx_bench {

struct ZintDelete {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintDelete>;

inline ZintSymbol NewZintSymbol(int symbology)
{
    ZintSymbol s(ZBarcode_Create());
    if (s)
        s->symbology = symbology;
    return s;
}

}  // namespace kx_bench
