#pragma once
// A log or report file opened for appending, or created. These files hold
// SQL texts with customer data, operators and client machines, and they lie
// in shared folders such as /tmp, so:
// - a new file is created readable and writable by its owner only (0600);
// - an existing one is written only when it is a regular file of the
//   process's own user: a link, a device, a pipe or another user's file
//   placed under the name is refused, never followed or written.
// Every line is written followed by CR LF, all lines in one go.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file/Descriptor.hpp"

namespace jov {

class ErroArquivoLog : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Não foi possível abrir o arquivo " / "Não foi possível gravar o arquivo "
// followed by the path.
inline constexpr std::string_view kFalhaAbrirArquivo = "N\xE3o foi poss\xEDvel abrir o arquivo ";
inline constexpr std::string_view kFalhaGravarArquivo = "N\xE3o foi poss\xEDvel gravar o arquivo ";

class ArquivoLog {
 public:
  // ErroArquivoLog kFalhaAbrirArquivo + path when it cannot be opened or
  // created, or is not one this process may write.
  explicit ArquivoLog(const std::string& caminho);
  ArquivoLog(const ArquivoLog&) = delete;
  ArquivoLog& operator=(const ArquivoLog&) = delete;

  // Whether the file was there before it was opened.
  [[nodiscard]] bool Existia() const { return existia_; }
  // ErroArquivoLog kFalhaGravarArquivo + path when not everything went in.
  void Escrever(const std::vector<std::string>& linhas);

 private:
  std::string caminho_;
  platform::file::Descriptor fd_;
  bool existia_ = false;
};

}  // namespace jov
