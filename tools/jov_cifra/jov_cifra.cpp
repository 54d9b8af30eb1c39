// jov_cifra: the enciphering side of the stored connection strings, for
// whoever writes the registry and for test fixtures.
//
//   jov_cifra KEYFILE < plain      prints the stored value of the text read
//                                  from standard input (one final line break
//                                  dropped), never taking it from the command
//                                  line, where other users could see it
//   jov_cifra --new-key KEYFILE    writes a new random key file (mode 0600),
//                                  refusing to replace an existing one
//   jov_cifra --help               the manual page below, on standard output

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

#ifndef JOV_CHAVE_PADRAO
#define JOV_CHAVE_PADRAO "/etc/jov/cipher.key"
#endif

namespace {

constexpr std::size_t kTamanhoChave = 255;

constexpr const char* kManual =
    "JOV_CIFRA(1)\n"
    "\n"
    "NAME\n"
    "    jov_cifra - make the enciphered connection strings of libjov.so's registry\n"
    "\n"
    "SYNOPSIS\n"
    "    jov_cifra KEYFILE < CONNECTION-STRING\n"
    "    jov_cifra --new-key KEYFILE\n"
    "    jov_cifra --help\n"
    "\n"
    "DESCRIPTION\n"
    "    libjov.so reads each database connection string from its registry file\n"
    "    as the text value \"StringConex\" followed by the connection id (the bare\n"
    "    name, or \"StringConex211\", is the connection every report uses), under\n"
    "    the key\n"
    "        [HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n"
    "    enciphered with the installation's cipher key, which lies in a key file\n"
    "    of its own.\n"
    "\n"
    "    jov_cifra KEYFILE reads one connection string from standard input, never\n"
    "    from the command line, where other users of the machine could read it;\n"
    "    one line break at its end is dropped. It prints the stored value, base64\n"
    "    text, on one line of standard output. The same string under the same key\n"
    "    always gives the same value.\n"
    "\n"
    "    The key file is checked as the library checks it: a regular file that\n"
    "    only its owner may read or write, owned by root or by the user running\n"
    "    the program.\n"
    "\n"
    "OPTIONS\n"
    "    --new-key KEYFILE\n"
    "        Write a new random cipher key file, mode 0600. An existing file, or\n"
    "        a link, at KEYFILE is left as it is and the command fails. Values\n"
    "        stored under another key do not decipher under the new one.\n"
    "    --help\n"
    "        Print this page.\n"
    "\n"
    "FILES\n"
    "    " JOV_CHAVE_PADRAO "\n"
    "        The key file libjov.so reads, as this tool was built (the CMake\n"
    "        setting JOV_KEY_FILE); the environment variable JOV_KEY_FILE of the\n"
    "        host process takes its place.\n"
    "    /etc/jov/registry.reg\n"
    "        The registry file libjov.so reads (REGEDIT4 text); the environment\n"
    "        variable JOV_REGISTRY of the host process takes its place.\n"
    "\n"
    "EXIT STATUS\n"
    "    0 done; 1 the key file, the random source or the output failed (the\n"
    "    reason on standard error); 2 the command line is not one of the forms\n"
    "    above.\n"
    "\n"
    "EXAMPLE\n"
    "    jov_cifra --new-key /etc/jov/cipher.key\n"
    "    jov_cifra /etc/jov/cipher.key < conexao.txt\n"
    "        prints the value to store as \"StringConex\"=\"...\" in the key above.\n"
    "\n"
    "SEE ALSO\n"
    "    docs/jov.md of the source tree: the registry, the key files, the signing\n"
    "    library, the tables the reports read, and a worked example.\n";

[[nodiscard]] int Uso() {
  std::cerr << "usage: jov_cifra KEYFILE < plain-text\n"
               "       jov_cifra --new-key KEYFILE\n"
               "       jov_cifra --help\n";
  return 2;
}

[[nodiscard]] int Manual() {
  std::cout << kManual;
  return std::cout.flush() ? 0 : 1;
}

[[nodiscard]] int NovaChave(const std::string& caminho) {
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

[[nodiscard]] int Cifrar(const std::string& caminho) {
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
    if (argc == 2 && std::string(argv[1]) == "--help") return Manual();
    if (argc == 3 && std::string(argv[1]) == "--new-key") return NovaChave(argv[2]);
    if (argc == 2 && argv[1][0] != '-') return Cifrar(argv[1]);
    return Uso();
  } catch (const std::exception& e) {
    std::cerr << "jov_cifra: " << e.what() << "\n";
    return 1;
  }
}
