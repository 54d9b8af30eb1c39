#pragma once
// A report file: its records, single-byte Windows-1252 text as the database
// and the host give it, each line ended by CR LF, the last one too. The
// records go to a temporary file beside the target as they are made, so a
// report of any length is never held whole; the file takes the target's
// place whole (renamed over it, replacing an older one) once it is complete
// and signed, or not at all.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file/WholeFile.hpp"

namespace jov {

class ErroArquivoRelatorio : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The report folder when it is missing: one level, and a failure is left
// for the writing to notice.
void CriarPastaRelatorio(std::string_view diretorio);

// One report file being written. Every failure is ErroArquivoRelatorio
// "Arquivo não gravado: PATH: REASON", also for a line that holds a line
// break of its own (it would split a record in two). A file not concluded
// leaves the target as it was and no temporary behind.
class ArquivoRelatorio {
 public:
  // Opens the temporary beside `caminho`.
  explicit ArquivoRelatorio(std::string caminho);
  void Escrever(std::string_view linha);
  // Every line so far is in the temporary, whose path this is: the
  // signature is made there, before anyone can see the file by its name.
  [[nodiscard]] std::string Temporario();
  // The temporary takes the target's place.
  void Concluir();
  [[nodiscard]] const std::string& Caminho() const { return caminho_; }

 private:
  std::string caminho_;
  std::optional<platform::file::WholeFileWriter> arquivo_;
};

// The lines through an ArquivoRelatorio, concluded.
void GravarArquivoRelatorio(const std::string& caminho, const std::vector<std::string>& linhas);

}  // namespace jov
