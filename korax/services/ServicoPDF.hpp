// PDF documents, rendered page by page by the Ghostscript console program
// as one-bit BMP images on its standard output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korax/printer/image/RasterImage.hpp"
#include "platform/process/Process.hpp"

namespace PALVO_KORAX {

// Internal results of ContextoBiblioteca::ImprimirPDF (both give 0 "FALSE"):
// the renderer is missing; no page of its output read as an image (a file
// it refused, or output of another form), with MensagemPDFSemPaginas on the
// call record.
inline constexpr int ResultadoRenderizadorAusente = 26;
inline constexpr int ResultadoPDFSemPaginas = 27;
inline constexpr const char* MensagemPDFSemPaginas = "Nenhuma página do documento PDF foi lida.";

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

// A page's image: its bytes from the start of the BMP file header ("BM",
// the file size and four zero bytes) on. The renderer may write messages
// between a page mark and the image ("Loading font Helvetica (or substitute)
// from ..."); text holds no zero bytes, so they are never taken for the
// header. Empty when the page holds no header.
std::string_view ImagemDaPagina(std::string_view pagina);

// The line of the call record that says which bound stopped the renderer
// (outcome TimedOut or OutputCapReached), with the bound's value: "60 s" or
// "300 ms", "64 MiB" or "1000 bytes".
std::string TextoLimitesRenderizador(const platform::ProcessLimits& limites, platform::ProcessOutcome resultado);

// Removes the rows at the bottom that hold no dot; false when no row does.
bool AparaLinhasEmBranco(Palvo::Printer::RasterImage& raster);

}  // namespace PALVO_KORAX
