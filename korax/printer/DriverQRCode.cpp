// The QR-code settings of the driver base and its software QR code.

#include "korax/printer/Driver.hpp"
#include "korax/printer/QRCodeRaster.hpp"

namespace Palvo::Printer {

namespace {

// Raster modes of GS v 0 (the Esc/POS layer sends them as they are).
constexpr int kRasterNormal = 0;
constexpr int kRasterDoubleSize = 3;  // double width and double height

}  // namespace

void Driver::SetQRModel(int model) {
    if (model == 0 || model == 1) qrSettings.model = model;
}

void Driver::SetQRModuleSize(unsigned size) {
    if (size < 16) qrSettings.moduleSize = static_cast<int>(size);
}

void Driver::SetQRErrorLevel(unsigned level) {
    if (level <= 3) qrSettings.errorLevel = static_cast<int>(level);
}

void Driver::StoreQRData(const std::string& data) { qrSettings.data = data; }

void Driver::PrintQRCode(const QRCodeSettings& settings) {
    SetQRModel(settings.model);
    SetQRModuleSize(static_cast<unsigned>(settings.moduleSize));
    SetQRErrorLevel(static_cast<unsigned>(settings.errorLevel));
    StoreQRData(settings.data);
    PrintStoredQRCode();
}

void Driver::PrintStoredQRCode() {
    if (qrSettings.data.empty()) return;
    RasterImage raster = QRCodeToRaster(qrSettings);
    if (raster.IsEmpty()) {
        Drop(Misc::Descarte::QRCodeAlemDaCapacidade);
        return;
    }
    FeedDots(static_cast<unsigned>(qrFeed));
    if (qrSettings.moduleSize >= 2 && qrSettings.moduleSize % 2 == 0) {
        // Half the dots at double size: the printed size is unchanged and the
        // printer receives a quarter of the bytes. A module size of 0 (one dot
        // per module) has no dots to spare: halving it would drop modules.
        raster.Scale(raster.width / 2, raster.height / 2);
        PrintRaster(kRasterDoubleSize, raster, -1);
    } else {
        PrintRaster(kRasterNormal, raster, -1);
    }
    FeedDots(static_cast<unsigned>(qrFeed));
}

}  // namespace Palvo::Printer
