// PDF documents, rendered page by page by the Ghostscript console program
// as one-bit BMP images on its standard output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korax/context/ResultadoInterno.hpp"
#include "korax/printer/image/RasterImage.hpp"
#include "platform/process/Process.hpp"

namespace PALVO_KORAX {

// Internal results of ContextoBiblioteca::ImprimirPDF (both give 0 "FALSE"):
// the renderer is missing; no page of its output read as an image (a file
// it refused, or output of another form), with MensagemPDFSemPaginas on the
// call record.
inline constexpr ResultadoInterno ResultadoRenderizadorAusente = ResultadoInterno::RenderizadorAusente;
inline constexpr ResultadoInterno ResultadoPDFSemPaginas = ResultadoInterno::PDFSemPaginas;
inline constexpr const char* MensagemPDFSemPaginas = "Nenhuma página do documento PDF foi lida.";

// The renderer: $KORAX_GS when set and not empty, else /usr/bin/gs.
std::string CaminhoRenderizadorPDF();

// The document as the renderer reads it: the descriptor it inherits from
// the library (platform::kInputDescriptor), which holds the file the library
// opened and checked. Its name is never the host's path, so no path can be
// read as an option, a device or a pattern of other files to grant.
inline constexpr const char* DocumentoRenderizadorPDF = "/dev/fd/3";

// The renderer's argument vector, one argument per element: under -dSAFER
// it may read the document only, and reads it with its PDF interpreter.
std::vector<std::string> ArgumentosRenderizadorPDF(const std::string& programa, int resolucao);

// Where the renderer's own files go and what it must not inherit: a
// temporary folder of its own, and none of the host's options for it.
platform::ProcessSetup AmbienteRenderizadorPDF(int documento);

// True when the bytes hold "%PDF-" within their first 1,024, as PDF readers
// look for the header. The renderer picks its interpreter from the content,
// so nothing else may reach it.
bool CabecalhoPDF(std::string_view inicio);
inline constexpr std::size_t AlcanceCabecalhoPDF = 1024;

// The page images of the renderer's output, in page order. Page n begins
// with its mark "Page n\n"; the renderer may write messages after it
// ("Loading font Helvetica (or substitute) from ..."), text without zero
// bytes, so the image starts at the first BMP file header ("BM", the file
// size, four zero bytes) and takes the size its header gives. The next mark
// is looked for after the image only, so that no image content is taken for
// a mark. A page whose mark is followed by the next mark and no image has an
// empty image; an image whose size runs past the output keeps what there is
// and ends the cut. Nothing before the first mark counts.
std::vector<std::string_view> PaginasPDF(std::string_view saida);

// The line of the call record that says which bound stopped the renderer
// (outcome TimedOut or OutputCapReached), with the bound's value: "60 s" or
// "300 ms", "64 MiB" or "1000 bytes".
std::string TextoLimitesRenderizador(const platform::ProcessLimits& limites, platform::ProcessOutcome resultado);

// Removes the rows at the bottom that hold no dot; false when no row does.
bool AparaLinhasEmBranco(Palvo::Printer::RasterImage& raster);

}  // namespace PALVO_KORAX
