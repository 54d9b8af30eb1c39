// PDF documents, rendered page by page by the Ghostscript console program
// as one-bit BMP images on its standard output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korax/printer/image/RasterImage.hpp"

namespace PALVO_KORAX {

// Internal result of ContextoBiblioteca::ImprimirPDF when the renderer is missing.
inline constexpr int ResultadoRenderizadorAusente = 26;

// The renderer: $KORAX_GS when set and not empty, else /usr/bin/gs.
std::string CaminhoRenderizadorPDF();

// The renderer's argument vector, one argument per element. A relative path
// is given as "./" + path, so that a name the renderer would read as an
// option ("-..."), an argument file ("@...") or a device ("%pipe%...") is
// always a plain file name.
std::vector<std::string> ArgumentosRenderizadorPDF(const std::string& programa, int resolucao,
                                                   const std::string& caminho);

// The pages of the renderer's output: the bytes after each mark "Page n\n"
// (n = 1, 2, ...) up to the next mark, the last page up to the end. Each mark
// is searched after the previous one; nothing before the first mark counts.
std::vector<std::string_view> CortarPaginasPDF(std::string_view saida);

// Removes the rows at the bottom that hold no dot; false when no row does.
bool AparaLinhasEmBranco(Palvo::Printer::RasterImage& raster);

}  // namespace PALVO_KORAX
