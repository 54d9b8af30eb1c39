#pragma once
// A report file: its records, single-byte Windows-1252 text as the database
// and the host give it, each line ended by CR LF, the last one too. The
// lines are kept in memory and written in one go: the file appears whole
// under its name (written beside it and renamed over it, replacing an older
// one) or not at all.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace jov {

class ErroArquivoRelatorio : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The report folder when it is missing: one level, and a failure is left
// for the writing to notice.
void CriarPastaRelatorio(std::string_view diretorio);

// Writes the lines to the path. ErroArquivoRelatorio "Arquivo não gravado:
// PATH: REASON" when it cannot, or when a line holds a line break of its
// own (it would split a record in two).
void GravarArquivoRelatorio(const std::string& caminho, const std::vector<std::string>& linhas);

}  // namespace jov
