// The driver base's one-dimensional bar code.

#include "korax/printer/Driver.hpp"

namespace Palvo::Printer {

// The base draws no symbol yet: the software bar-code printer that renders
// the module row as a raster belongs to the bar-code generator. The Esc/POS
// drivers and the engine print bar codes themselves.
void Driver::PrintBarcode(int, const char*, int) {}

}  // namespace Palvo::Printer
