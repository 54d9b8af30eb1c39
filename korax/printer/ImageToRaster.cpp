// Bitmaps to rasters for the driver base.

#include "korax/printer/Driver.hpp"

namespace Palvo::Printer {

// Placeholder until the bitmap reader is merged: no bitmap is converted.

void Driver::PrintBitmap(const Bitmap&, int, int, int) {}

void Driver::StoreNVBitmap(int, const Bitmap&, int, int) {}

}  // namespace Palvo::Printer
