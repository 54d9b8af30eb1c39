#pragma once
// Files for the settings tests: a private temporary folder, whole-file
// reads and writes, and python3's configparser as an independent reader.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "korax/base/ExecutarComando.hpp"

namespace teste {

class PastaTemporaria {
 public:
  PastaTemporaria() {
    std::string modelo = (std::filesystem::temp_directory_path() / "korax-ini-XXXXXX").string();
    if (::mkdtemp(modelo.data()) != nullptr) caminho_ = modelo;
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;
  ~PastaTemporaria() {
    std::error_code erro;
    if (!caminho_.empty()) std::filesystem::remove_all(caminho_, erro);
  }
  std::string Arquivo(const std::string& nome) const { return caminho_ + "/" + nome; }
  const std::string& Caminho() const { return caminho_; }

 private:
  std::string caminho_;
};

inline std::string Ler(const std::string& caminho) {
  std::ifstream arquivo(caminho, std::ios::binary);
  std::ostringstream texto;
  texto << arquivo.rdbuf();
  return texto.str();
}

inline void Escrever(const std::string& caminho, const std::string& conteudo) {
  std::ofstream(caminho, std::ios::binary) << conteudo;
}

inline std::string LerFixture(const std::string& nome) {
  return Ler(std::string(KX_FIXTURES_DIR) + "/config/" + nome);
}

// What python3's configparser reads in the file: one "SECTION.KEY=VALUE"
// line per key, in file order, or "ERRO <exception>" when it refuses the
// file (strict: a repeated section or key is refused).
inline std::string LidoPeloConfigparser(const std::string& caminho) {
  static const char* const kScript =
      "import configparser, sys\n"
      "c = configparser.ConfigParser(interpolation=None, strict=True)\n"
      "c.optionxform = str\n"
      "try:\n"
      "    c.read(sys.argv[1], encoding='latin-1')\n"
      "except configparser.Error as e:\n"
      "    print('ERRO', type(e).__name__)\n"
      "    sys.exit(0)\n"
      "for s in c.sections():\n"
      "    for k in c[s]:\n"
      "        print('%s.%s=%s' % (s, k, c[s][k]))\n";
  std::string saida;
  if (!Misc::ExecutarComando({"/usr/bin/python3", "-c", kScript, caminho}, saida)) {
    return "python3 falhou";
  }
  return saida;
}

}  // namespace teste
