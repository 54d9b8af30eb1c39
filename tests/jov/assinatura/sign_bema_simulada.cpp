// A stand-in for the vendor's EAD signing library, built twice: whole, and
// without validateFile (SEM_VALIDATEFILE). Every load and call is appended
// to the file named by $SIGN_BEMA_GRAVACAO, key texts included (test keys
// only); generateEAD signs the file in place by appending one line, unless
// $SIGN_BEMA_ASSINAR is "0", and answers $SIGN_BEMA_RESPOSTA (0 when it is
// not set): a signer that answers 1 when it signed, or 0 without signing,
// is these two together. With $SIGN_BEMA_PAUSA_MS it takes that long
// between reading the file's end and appending, as a slow signer would.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#define EXPORTADA extern "C" __attribute__((visibility("default")))

namespace {

void Gravar(const std::string& linha) {
  const char* caminho = std::getenv("SIGN_BEMA_GRAVACAO");
  if (!caminho || !*caminho) return;
  if (std::FILE* f = std::fopen(caminho, "ab")) {
    std::fwrite(linha.data(), 1, linha.size(), f);
    std::fclose(f);
  }
}

__attribute__((constructor)) void Carregada() { Gravar("carregada\n"); }

}  // namespace

EXPORTADA std::int32_t setLibType(std::int32_t tipo) {
  Gravar("setLibType " + std::to_string(tipo) + "\n");
  return 0;
}

EXPORTADA std::int32_t genkkey(char*, char*) {
  Gravar("genkkey\n");
  return 0;
}

EXPORTADA std::int32_t generateEAD(char* arquivo, char* chave1, char* chave2, char* saida, std::int32_t modo) {
  const std::size_t tamanho = std::strlen(saida);
  bool brancos = true;
  for (std::size_t i = 0; i < tamanho; ++i) brancos = brancos && saida[i] == ' ';
  Gravar(std::string("generateEAD ") + arquivo + " " + chave1 + " " + chave2 + " saida=" + std::to_string(tamanho) +
         (brancos ? " brancos" : " escrita") + " modo=" + std::to_string(modo) + "\n");
  const char* resposta = std::getenv("SIGN_BEMA_RESPOSTA");
  const std::int32_t codigo = resposta && *resposta ? std::atoi(resposta) : 0;
  const char* assinar = std::getenv("SIGN_BEMA_ASSINAR");
  if (assinar && std::strcmp(assinar, "0") == 0) return codigo;
  if (std::FILE* f = std::fopen(arquivo, "ab")) {
    if (const char* pausa = std::getenv("SIGN_BEMA_PAUSA_MS"); pausa && *pausa)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(pausa)));
    std::fputs("EADSIMULADA\r\n", f);
    std::fclose(f);
  }
  std::memcpy(saida, "assinado", 8);
  return codigo;
}

#ifndef SEM_VALIDATEFILE
EXPORTADA std::int32_t validateFile(char*, char*, char*) {
  Gravar("validateFile\n");
  return 0;
}
#endif
