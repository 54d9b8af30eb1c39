// A host for the signing unit alone, run by AssinaturaEAD_test in an
// environment of its own (the loader reads LD_LIBRARY_PATH only at start):
//   assinador_teste FILE MODE [TIMES]
// signs FILE TIMES times (default 1) and prints, one per line, each log
// record ("LOG Erro: ..."), an exception ("EXCECAO ..."), and at the end
// whether the signing library is still loaded ("CARREGADA 1" or "0").

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "jov/reports/AssinaturaEAD.hpp"
#include "jov/base/Diario.hpp"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  // result dropped: the destination before it, none in this program
  (void)jov::DefinirDestinoDiario([](jov::NivelDiario nivel, std::string_view mensagem) {
    std::printf("LOG %s: %.*s\n", nivel == jov::NivelDiario::Erro ? "Erro" : "Aviso", static_cast<int>(mensagem.size()),
                mensagem.data());
  });
  const int vezes = argc > 3 ? std::atoi(argv[3]) : 1;
  for (int i = 0; i < vezes; ++i) {
    std::string saida;
    try {
      // result dropped: what came of it is read from the log lines and the file
      (void)jov::AssinarArquivoEAD(argv[1], argv[2], saida);
    } catch (const std::exception& e) {
      std::printf("EXCECAO %s\n", e.what());
    }
  }
  std::printf("CARREGADA %d\n", ::dlopen(jov::kBibliotecaAssinatura, RTLD_NOW | RTLD_NOLOAD) ? 1 : 0);
  return 0;
}
