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
// "sem_fim_de_linha", "so_lf", "linha_vazia", "duas_linhas", "nul" and
// "controle" append something other than one whole CR LF line of text,
// "alterar" changes a byte of the report before it appends its line, and
// "link" puts a link to a signed copy in the file's place; or a signer
// that signs its own way: "recriar" writes the signed file anew and renames
// it over the old one, "modo_aberto" and "modo_fechado" change its mode to
// 0777 or 0, and "linha_de_N" appends a line of N bytes, CR LF included.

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

bool AcrescentarBytes(const std::string& arquivo, const std::string& bytes) {
  std::FILE* f = std::fopen(arquivo.c_str(), "ab");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool Escrever(const std::string& arquivo, long onde, const std::string& bytes) {
  std::FILE* f = std::fopen(arquivo.c_str(), "r+b");
  if (!f) return false;
  const bool ok = std::fseek(f, onde, SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool Copiar(const std::string& de, const std::string& para) {
  std::FILE* in = std::fopen(de.c_str(), "rb");
  if (!in) return false;
  std::string bytes;
  char bloco[4096];
  for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, in)) > 0;) bytes.append(bloco, n);
  std::fclose(in);
  std::FILE* out = std::fopen(para.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

// Does to the file what `como` says; false for the plain signer. A step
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
  } else if (como == "nul" || como == "controle") {
    const std::string linha = std::string("EAD") + (como == "nul" ? '\0' : '\x1B') + "SIMULADA\r\n";
    falhou = !AcrescentarBytes(arquivo, linha);
  } else if (como == "alterar") {
    // One byte of the report changed in place, then the line appended.
    falhou = !Escrever(arquivo, 0, "X") || !AcrescentarBytes(arquivo, "EADSIMULADA\r\n");
  } else if (como == "link") {
    // The signed copy written beside it, and the file made a link to it.
    const std::string copia = std::string(arquivo) + ".assinado";
    falhou = !Copiar(arquivo, copia) || !AcrescentarBytes(copia, "EADSIMULADA\r\n") || ::unlink(arquivo) != 0 ||
             ::symlink(copia.c_str(), arquivo) != 0;
  } else if (como == "modo_aberto" || como == "modo_fechado") {
    falhou = !AcrescentarBytes(arquivo, "EADSIMULADA\r\n") ||
             ::chmod(arquivo, como == "modo_aberto" ? 0777 : 0) != 0;
  } else if (como == "recriar") {
    // A signer that writes the signed file anew and renames it over the old.
    const std::string nova = std::string(arquivo) + ".nova";
    falhou = !Copiar(arquivo, nova) || !AcrescentarBytes(nova, "EADSIMULADA\r\n") ||
             ::rename(nova.c_str(), arquivo) != 0;
  } else if (como.rfind("linha_de_", 0) == 0) {
    // One line of that many bytes, its CR LF included.
    const std::size_t n = std::stoul(como.substr(9));
    falhou = !AcrescentarBytes(arquivo, std::string(n - 2, 'E') + "\r\n");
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
