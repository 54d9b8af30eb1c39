// PDF documents, rendered page by page by the Ghostscript console program,
// each page a one-bit BMP file of its own in a private folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korax/context/ResultadoInterno.hpp"
#include "platform/process/Process.hpp"

namespace PALVO_KORAX {

// Internal results of ContextoBiblioteca::ImprimirPDF (both give 0 "FALSE"):
// the renderer is missing; it ended well and wrote no page (a document
// without pages, or one it refused), with MensagemPDFSemPaginas on the call
// record.
inline constexpr ResultadoInterno ResultadoRenderizadorAusente = ResultadoInterno::RenderizadorAusente;
inline constexpr ResultadoInterno ResultadoPDFSemPaginas = ResultadoInterno::PDFSemPaginas;
inline constexpr const char* MensagemPDFSemPaginas = "Nenhuma página do documento PDF foi lida.";

// The renderer: $KORAX_GS when set and not empty, else /usr/bin/gs.
[[nodiscard]] std::string CaminhoRenderizadorPDF();

// The document as the renderer reads it: the descriptor it inherits from
// the library (platform::kInputDescriptor), which holds the file the library
// opened and checked. Its name is never the host's path, so no path can be
// read as an option, a device or a pattern of other files to grant.
inline constexpr const char* DocumentoRenderizadorPDF = "/dev/fd/3";

// The file of `pasta` into which the renderer writes, once it rendered the
// document, how many pages the document has (decimal digits only).
inline constexpr const char* NomeContagemPDF = "paginas.txt";
[[nodiscard]] std::string ArquivoContagemPDF(const std::string& pasta);

// The renderer's argument vector, one argument per element: under -dSAFER
// it may read the document only, reads it with its PDF interpreter, and
// writes page n as the file "n.bmp" of `pasta` (its temporary folder), then
// the document's count of pages into ArquivoContagemPDF, and no message on
// its standard output.
[[nodiscard]] std::vector<std::string> ArgumentosRenderizadorPDF(const std::string& programa, int resolucao,
                                                   const std::string& pasta);

// Where the renderer's own files go and what it must not inherit: the
// temporary folder of its own, which its pages may fill up to `limite`
// bytes, and none of the host's options for it.
[[nodiscard]] platform::ProcessSetup AmbienteRenderizadorPDF(int documento, const platform::TemporaryFolder& pasta,
                                               std::size_t limite);

// True when the bytes hold "%PDF-" within their first 1,024, as PDF readers
// look for the header. The renderer picks its interpreter from the content,
// so nothing else may reach it.
[[nodiscard]] bool CabecalhoPDF(std::string_view inicio);
inline constexpr std::size_t AlcanceCabecalhoPDF = 1024;

// Every message of a PDF that stopped before anything of it was printed
// begins so.
inline constexpr std::string_view InicioInterrupcaoPDF = "A impressão do PDF foi interrompida: ";

// Why the renderer's run gives no pages to print, as the line of the call
// record says it: a bound that stopped it (outcome TimedOut or
// OutputCapReached, with the bound's value, "60 s" or "300 ms", "64 MiB" or
// "1000 bytes", and for the cap the page it was writing, `pagina`, when not
// 0), a signal, an exit status other than 0, or a renderer that could not
// start. Empty for a run that ended well.
[[nodiscard]] std::string TextoFimRenderizador(const platform::ProcessLimits& limites, const platform::ProcessResult& execucao,
                                 unsigned long pagina = 0);

// The pages in the folder, in page order: the files "1.bmp" to "n.bmp" the
// renderer wrote, whatever else is there. False, with the line of the call
// record, when a page is missing between them.
[[nodiscard]] bool PaginasRenderizadas(const std::string& pasta, std::vector<std::string>& paginas, std::string& falha);

// Whether the renderer gave every page of the document: empty when the
// folder's count file says `paginas`, else the line of the call record (no
// count, or another one).
[[nodiscard]] std::string ConferirContagemPDF(const std::string& pasta, std::size_t paginas);

// The highest page number among the folder's files "n.bmp" (0 for none):
// the page the renderer was writing when it stopped.
[[nodiscard]] unsigned long UltimaPaginaRenderizada(const std::string& pasta);

}  // namespace PALVO_KORAX
