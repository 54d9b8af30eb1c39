// A stand-in for the vendor's EAD signing library, built twice: whole, and
// without validateFile (SEM_VALIDATEFILE). Every load and call is appended
// to the file named by $SIGN_BEMA_GRAVACAO, key texts included (test keys
// only); generateEAD signs the file in place by appending one line, unless
// $SIGN_BEMA_ASSINAR is "0", and answers $SIGN_BEMA_RESPOSTA (0 when it is
// not set): a signer that answers 1 when it signed, or 0 without signing,
// is these two together. With $SIGN_BEMA_PAUSA_MS it takes that long
// between reading the file's end and appending, as a slow signer would.
// $SIGN_BEMA_COMPORTAMENTO makes it a signer that spoils the file instead:
// "encurtar" cuts it to half, "esvaziar" to nothing, "remover" removes it,
// and "sem_fim_de_linha", "so_lf", "linha_vazia" and "duas_linhas" append
// something other than one whole CR LF line.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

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

void Acrescentar(const char* arquivo, const char* texto) {
  if (std::FILE* f = std::fopen(arquivo, "ab")) {
    std::fputs(texto, f);
    std::fclose(f);
  }
}

// Spoils the file as `como` says; false for a signer that signs. A spoiling
// that fails is recorded, so that a test sees it did not happen.
bool Estragar(const char* arquivo, const std::string& como) {
  bool falhou = false;
  if (como == "encurtar") {
    struct stat st {};
    falhou = ::stat(arquivo, &st) != 0 || ::truncate(arquivo, st.st_size / 2) != 0;
  } else if (como == "esvaziar") {
    falhou = ::truncate(arquivo, 0) != 0;
  } else if (como == "remover") {
    falhou = ::unlink(arquivo) != 0;
  } else if (como == "sem_fim_de_linha") {
    Acrescentar(arquivo, "EADSIMULADA");
  } else if (como == "so_lf") {
    Acrescentar(arquivo, "EADSIMULADA\n");
  } else if (como == "linha_vazia") {
    Acrescentar(arquivo, "\r\n");
  } else if (como == "duas_linhas") {
    Acrescentar(arquivo, "EAD1\r\nEAD2\r\n");
  } else {
    return false;
  }
  if (falhou) Gravar("falhou " + como + "\n");
  return true;
}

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
  const std::string comportamento = std::getenv("SIGN_BEMA_COMPORTAMENTO") ? std::getenv("SIGN_BEMA_COMPORTAMENTO") : "";
  if (Estragar(arquivo, comportamento)) return codigo;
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
