// The tool's texts, in Windows-1252 (Latin-1): accented letters are byte
// escapes, split from the next letter so that it is not read as a hex digit.
#pragma once

#include <string>

namespace kx_mopra::texts {

// Message box of a device that fails while it is written or read.
inline constexpr const char* kPortaIndisponivel =
    "A porta da impressora n\xE3o est\xE1 dispon\xEDvel";
inline constexpr const char* kEnvioNegado = "Envio negado";

inline constexpr const char* kLeituraIncompleta = "N\xE3o foi poss\xEDvel ler o arquivo corretamente";
inline constexpr const char* kEnvioIncompleto = "Os dados de %s n\xE3o foram enviados corretamente!";

inline constexpr const char* kStatusHex = "\nStatus USB: 0x%.8X.\n";
inline constexpr const char* kStatusNegativo = "\nStatus USB: 0d%.1d.\n";
inline constexpr const char* kArquivoInexistente = "\nArquivo inexistente: %s\n";
inline constexpr const char* kFalhaTransmissao = "Nao foi poss\xEDvel transmitir os dados para a impressora.";
inline constexpr const char* kFalhaLeitura = "Nao foi poss\xEDvel ler corretamente o arquvivo %s.";

// The text of a run-time exception caught while the status is read.
[[nodiscard]] inline std::string ExceptionMessage(const std::string& what, const std::string& className, int line,
                                    const std::string& file) {
  return what + "\n\n" + "Uma exce\xE7\xE3o do tipo " + className + "\naconteceu na linha " +
         std::to_string(line) + "\ndo arquivo " + file;
}

}  // namespace kx_mopra::texts
