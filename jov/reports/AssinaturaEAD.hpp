#pragma once
// The EAD signature of the report files, made by the outside signing
// library of a fiscal-printer vendor, which signs a file in place. The
// library is looked up in the absolute folders of LD_LIBRARY_PATH, then in
// the loader's cache, and loaded by its absolute path: never from the
// current folder (AssinaturaEADBiblioteca.hpp). It is loaded again at every
// signature and never unloaded. Its answer to generateEAD has no agreed
// meaning: what counts is what it did to the file, whatever it answered.
// The file was signed when, after generateEAD, a regular file at the path
// (not a link) holds the report's bytes as they were handed over, then one
// whole line of text of at most 64 KiB: at least one character, no control
// byte, then CR LF. In place or written anew, the signed file keeps the
// mode the report had.
//
// A missing library, a missing entry point or a missing or malformed EAD
// key file (ChaveEADArquivo.hpp) leaves the file unsigned: the report is
// still written. A generateEAD that left the file's size as it was, removed
// the file, put a link or anything but a file in its place, emptied,
// shortened or changed it, or appended anything but one whole line, failed:
// the report is not written. Either way the reason is logged at error
// level.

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
  // There was no file to sign, or generateEAD ran and did not sign it or
  // spoilt it: the report fails.
  Falhou,
};

// Signs the file at `caminho`: generateEAD(path, first key text, second key
// text, `saida` set to 256 blanks, the mode as an integer). What is logged
// names the file as `nome` (the report's own path while `caminho` is its
// temporary), or as `caminho` when `nome` is empty. A mode that is no whole
// number raises ConvertError, as does nothing else here.
[[nodiscard]] ResultadoAssinatura AssinarArquivoEAD(const std::string& caminho, std::string_view modo, std::string& saida,
                                      std::string_view nome = {});

}  // namespace jov
