#pragma once
// The EAD signature of the report files, made by the outside signing
// library of a fiscal-printer vendor, which signs a file in place. The
// library is looked up in the absolute folders of LD_LIBRARY_PATH, then in
// the loader's cache, and loaded by its absolute path: never from the
// current folder (AssinaturaEADBiblioteca.hpp). It is loaded again at every
// signature and never unloaded. Its answer to generateEAD has no agreed
// meaning: what counts is what it did to the file, whatever it answered.
// The file was signed when generateEAD appended one whole line to it (at
// least one character, then CR LF, and no line break before that).
//
// A missing library, a missing entry point, a missing or malformed EAD key
// file (ChaveEADArquivo.hpp) or a generateEAD that left the file's size as
// it was leaves the file unsigned: the report is still written, and the
// reason is logged at error level. A generateEAD that removed the file,
// emptied or shortened it, or appended anything but one whole line, spoilt
// the report: ErroAssinatura says which, and no report is written.

#include <stdexcept>
#include <string>
#include <string_view>

namespace jov {

// The signing library spoilt the file it was given; the message says how,
// with its answer and the report's path.
class ErroAssinatura : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kBibliotecaAssinatura = "libsign_bema.so";
// Its four entry points, looked up in this order; only generateEAD is called.
inline constexpr const char* kFuncoesAssinatura[] = {"setLibType", "genkkey", "generateEAD", "validateFile"};

// Signs the file at `caminho`: generateEAD(path, first key text, second key
// text, `saida` set to 256 blanks, the mode as an integer); true when the
// file was signed, false when it is left unsigned (logged). What is logged
// or raised names the file as `nome` (the report's own path while
// `caminho` is its temporary), or as `caminho` when `nome` is empty. A mode
// that is no whole number raises ConvertError; a file the signer spoilt,
// ErroAssinatura.
bool AssinarArquivoEAD(const std::string& caminho, std::string_view modo, std::string& saida,
                       std::string_view nome = {});

}  // namespace jov
