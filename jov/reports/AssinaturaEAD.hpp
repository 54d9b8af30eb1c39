#pragma once
// The EAD signature of the report files, made by the outside signing
// library of a fiscal-printer vendor, which signs a file in place. The
// library is looked up in the absolute folders of LD_LIBRARY_PATH, then in
// the loader's cache, and loaded by its absolute path: never from the
// current folder (AssinaturaEADBiblioteca.hpp). It is loaded again at every
// signature and never unloaded. Its answer to generateEAD has no agreed
// meaning: the file was signed when generateEAD appended to it (the file is
// longer after the call than before), whatever it answered.
//
// A missing library, a missing entry point, a missing or malformed EAD key
// file (ChaveEADArquivo.hpp) or a generateEAD that left the file as it was
// leaves the file unsigned: the report is still written, and the reason is
// logged at error level.

#include <string>
#include <string_view>

namespace jov {

inline constexpr const char* kBibliotecaAssinatura = "libsign_bema.so";
// Its four entry points, looked up in this order; only generateEAD is called.
inline constexpr const char* kFuncoesAssinatura[] = {"setLibType", "genkkey", "generateEAD", "validateFile"};

// What came of a signature.
enum class [[nodiscard]] ResultadoAssinatura {
  Assinado,
  // No signer to call (the library, an entry point or the EAD key file is
  // missing): the file is left unsigned, and the report goes on.
  SemAssinador,
  // generateEAD ran and did not sign the file: the report fails.
  Falhou,
};

// Signs the file at `caminho`: generateEAD(path, first key text, second key
// text, `saida` set to 256 blanks, the mode as an integer). What is logged
// names the file as `nome` (the report's own path while `caminho` is its
// temporary), or as `caminho` when `nome` is empty. A mode that is no whole
// number raises ConvertError, as does nothing else here.
ResultadoAssinatura AssinarArquivoEAD(const std::string& caminho, std::string_view modo, std::string& saida,
                                      std::string_view nome = {});

}  // namespace jov
