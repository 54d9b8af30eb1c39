/*
 * Opens a secret file once and checks its type, mode and owner on the opened file. It then reads
 * that same descriptor, so the file checked is the file read, and the text is wiped when its
 * holder goes.
 */
#include "jov/configuration/ArquivoProtegido.hpp"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "platform/file/RegularFile.hpp"

namespace jov {

// The bytes are overwritten before the string frees its storage.
TextoSecreto::~TextoSecreto() { ::explicit_bzero(texto_.data(), texto_.size()); }

// The source buffer is wiped as well, in case the move left the text in it, and then cleared.
TextoSecreto::TextoSecreto(TextoSecreto&& outro) noexcept : texto_(std::move(outro.texto_)) {
  ::explicit_bzero(outro.texto_.data(), outro.texto_.size());
  outro.texto_.clear();
}

TextoSecreto LerArquivoProtegido(const std::string& caminho, std::size_t tamanhoMaximo) {
  using F = FalhaArquivoProtegido;
  using platform::file::FileError;
  const platform::file::OpenedFile arquivo = platform::file::OpenRegularFile(caminho, O_RDONLY);
  // NotRegular is tested before the general failure so that the specific cause wins.
  if (arquivo.status == FileError::NotRegular) throw ErroArquivoProtegido(F::NaoComum);
  if (!arquivo.Ok()) throw ErroArquivoProtegido(F::Inacessivel);
  const struct stat& st = arquivo.info;
  // Any group or other permission bit is refused: mode 0600 passes, while 0640 fails.
  if ((st.st_mode & 077) != 0) throw ErroArquivoProtegido(F::AbertoAOutros);
  // The file must be owned by root or by the effective user.
  if (st.st_uid != 0 && st.st_uid != ::geteuid()) throw ErroArquivoProtegido(F::OutroDono);
  platform::file::WholeFile lido = platform::file::ReadWholeFile(arquivo.fd.Get(), tamanhoMaximo);
  if (lido.status == FileError::TooLarge) throw ErroArquivoProtegido(F::Grande);
  if (!lido.Ok()) throw ErroArquivoProtegido(F::Inacessivel);
  return TextoSecreto(std::move(lido.text));
}

}  // namespace jov
