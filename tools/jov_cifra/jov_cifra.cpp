// jov_cifra: the enciphering side of the stored connection strings, for
// whoever writes the registry and for test fixtures.
//
//   jov_cifra KEYFILE < plain      prints the stored value of the text read
//                                  from standard input (one final line break
//                                  dropped), never taking it from the command
//                                  line, where other users could see it
//   jov_cifra --new-key KEYFILE    writes a new random key file (mode 0600),
//                                  refusing to replace an existing one

#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "jov/configuration/ChaveCifraArquivo.hpp"
#include "jov/configuration/criptografa.hpp"
#include "platform/file/RegularFile.hpp"

namespace {

constexpr std::size_t kTamanhoChave = 255;

int Uso() {
  std::cerr << "usage: jov_cifra KEYFILE < plain-text\n"
               "       jov_cifra --new-key KEYFILE\n";
  return 2;
}

int NovaChave(const std::string& caminho) {
  std::ifstream aleatorio("/dev/urandom", std::ios::binary);
  jov::ChaveCifra chave;
  chave.embaralhada.resize(kTamanhoChave);
  char d = 0;
  if (!aleatorio.read(chave.embaralhada.data(), kTamanhoChave) || !aleatorio.read(&d, 1)) {
    std::cerr << "jov_cifra: cannot read /dev/urandom\n";
    return 1;
  }
  chave.deslocamento = static_cast<unsigned char>(d) % 32;
  const std::string texto = jov::FormatarChaveCifra(chave);
  // A new file only: whatever is at the name (a link among them) is left.
  platform::file::OpenedFile arquivo = platform::file::OpenRegularFile(caminho, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (!arquivo.Ok()) {
    std::cerr << "jov_cifra: cannot create " << caminho << "\n";
    return 1;
  }
  const bool ok = ::write(arquivo.fd.Get(), texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
  if (!arquivo.fd.Close() || !ok) {
    std::cerr << "jov_cifra: cannot write " << caminho << "\n";
    return 1;
  }
  return 0;
}

int Cifrar(const std::string& caminho) {
  const jov::ChaveCifra chave = jov::LerChaveCifra(caminho);
  std::string claro((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (!claro.empty() && claro.back() == '\n') claro.pop_back();
  if (!claro.empty() && claro.back() == '\r') claro.pop_back();
  std::cout << jov::CifrarTexto(claro, chave) << "\n";
  return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--new-key") return NovaChave(argv[2]);
    if (argc == 2 && argv[1][0] != '-') return Cifrar(argv[1]);
    return Uso();
  } catch (const std::exception& e) {
    std::cerr << "jov_cifra: " << e.what() << "\n";
    return 1;
  }
}
