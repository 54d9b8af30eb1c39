#pragma once
// Reading a small secret file of the installation (a key): it must be a
// regular file that only its owner may read or write, owned by root or by
// the user this process runs as. Its text is wiped from memory when the
// holder goes.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace jov {

enum class FalhaArquivoProtegido : std::uint8_t {
  Inacessivel,    // missing, unreadable, or not read whole
  NaoComum,       // not a regular file
  AbertoAOutros,  // group or others have rights on it
  OutroDono,      // owned by neither root nor this process's user
  Grande,         // larger than the caller allows
};

class ErroArquivoProtegido : public std::runtime_error {
 public:
  explicit ErroArquivoProtegido(FalhaArquivoProtegido falha)
      : std::runtime_error("arquivo protegido recusado"), falha_(falha) {}
  [[nodiscard]] FalhaArquivoProtegido Falha() const { return falha_; }

 private:
  FalhaArquivoProtegido falha_;
};

// A text that is wiped when it goes.
class TextoSecreto {
 public:
  TextoSecreto() = default;
  explicit TextoSecreto(std::string texto) : texto_(std::move(texto)) {}
  ~TextoSecreto();
  TextoSecreto(TextoSecreto&& outro) noexcept;
  TextoSecreto& operator=(TextoSecreto&&) = delete;
  TextoSecreto(const TextoSecreto&) = delete;
  TextoSecreto& operator=(const TextoSecreto&) = delete;
  [[nodiscard]] const std::string& Texto() const { return texto_; }

 private:
  std::string texto_;
};

// Raises ErroArquivoProtegido, checking in the order of the enumeration.
[[nodiscard]] TextoSecreto LerArquivoProtegido(const std::string& caminho, std::size_t tamanhoMaximo);

}  // namespace jov
