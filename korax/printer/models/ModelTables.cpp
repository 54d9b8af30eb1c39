/*
 * Holds each model's fixed figures and properties in arrays indexed by the Model enum's value.
 */
#include "korax/printer/models/ModelTables.hpp"

namespace Palvo::Printer {
namespace {

[[nodiscard]] constexpr ModelFigures MakeFigures(int dpi, int dotsPerLine, int burst, int rasterRows) {
    ModelFigures s;
    // One dpi fills all three resolutions, and both fonts are the same on every model.
    s.horizontalResolution = s.verticalResolution = s.resolution = dpi;
    s.dotsPerLine = dotsPerLine;
    s.linesPerBurst = burst;
    s.linesPerRasterCommand = rasterRows;
    s.fonts[0] = {"Normal", 12, 24, 0};
    s.fonts[1] = {"Condensada", 9, 17, 0};
    return s;
}

// Indexed by Model.
constexpr ModelFigures kModelFigures[] = {
    /* VX462 */ MakeFigures(203, 576, 32, 0),
    /* VX478 */ MakeFigures(203, 576, 32, 0),
    /* VX693 */ MakeFigures(180, 512, 2048, 128),
};

// Entries follow the Model order, as kModelFigures does.
constexpr Properties kProperties[] = {
    /* VX462 */ {"Palvo", "Esc/POS for VX462", "1.00", nullptr, 44, 44},
    /* VX478 */ {"Palvo", "Esc/POS for VX478", "1.00", nullptr, 44, 44},
    /* VX693 */ {"Palvo", "Esc/POS for VX693", "1.00", nullptr, 50, 208},
};

}  // namespace

// The model must be one of the three enumerators, since the cast index is not checked.
const ModelFigures& ModelFiguresOf(Model model) { return kModelFigures[static_cast<int>(model)]; }
const Properties& ModelProperties(Model model) { return kProperties[static_cast<int>(model)]; }

}  // namespace Palvo::Printer
