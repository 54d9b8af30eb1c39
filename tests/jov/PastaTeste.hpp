#pragma once
// A folder of the test's own under the system's temporary folder, named
// after the process and the running test, emptied at the start and
// removed at the end; a file's bytes; and the names of report files'
// temporaries.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace jov::teste {

class PastaTeste {
 public:
  explicit PastaTeste(std::string_view prefixo)
      : caminho_(std::filesystem::temp_directory_path() /
                 (std::string(prefixo) + "_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(caminho_);
    std::filesystem::create_directories(caminho_);
  }
  ~PastaTeste() {
    std::error_code ignorado;
    std::filesystem::remove_all(caminho_, ignorado);
  }
  PastaTeste(const PastaTeste&) = delete;
  PastaTeste& operator=(const PastaTeste&) = delete;
  const std::filesystem::path& Caminho() const { return caminho_; }
  std::filesystem::path operator/(std::string_view nome) const { return caminho_ / nome; }

 private:
  std::filesystem::path caminho_;
};

inline std::string LerArquivo(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text with every temporary file name ".wholefile.PID.N" (the report
// files are signed under it, before they take their names) written as
// "TEMPORARIO".
inline std::string SemTemporarios(const std::string& texto) {
  static const std::string marca = ".wholefile.";
  const auto digitos = [&](size_t i) {
    size_t j = i;
    while (j < texto.size() && texto[j] >= '0' && texto[j] <= '9') ++j;
    return j;
  };
  std::string saida;
  size_t i = 0;
  for (size_t achado; (achado = texto.find(marca, i)) != std::string::npos;) {
    const size_t pid = achado + marca.size(), fimPid = digitos(pid);
    const size_t fim = fimPid > pid && fimPid < texto.size() && texto[fimPid] == '.' ? digitos(fimPid + 1) : 0;
    if (fim > fimPid + 1) {
      saida.append(texto, i, achado - i).append("TEMPORARIO");
      i = fim;
    } else {
      saida.append(texto, i, pid - i);
      i = pid;
    }
  }
  return saida.append(texto, i);
}

}  // namespace jov::teste
