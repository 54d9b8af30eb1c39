#pragma once
// Files for the settings tests: a private temporary folder, whole-file
// reads and writes, python3's configparser as an independent reader, and a
// child process run as a user whom file modes bind.

#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

// The user whom file modes bind: "nobody" when the tests run as root (root
// may write any file), else the test's own user.
struct Usuario {
  uid_t uid;
  gid_t gid;
};

inline Usuario UsuarioSemPrivilegios() {
  if (::geteuid() != 0) return {::geteuid(), ::getegid()};
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? Usuario{nobody->pw_uid, nobody->pw_gid} : Usuario{65534, 65534};
}

// Runs `trabalho` in a child process as UsuarioSemPrivilegios and gives what
// it returned, or a text beginning "filho:" when the child could not drop
// root or did not end normally. The child shares nothing with the test but
// the files: it reports only through the text.
inline std::string ComoUsuarioSemPrivilegios(const std::function<std::string()>& trabalho) {
  int canal[2];
  if (::pipe(canal) != 0) return "filho: sem canal";
  const pid_t filho = ::fork();
  if (filho == 0) {
    ::close(canal[0]);
    const Usuario u = UsuarioSemPrivilegios();
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(u.gid) != 0 || ::setuid(u.uid) != 0 || ::geteuid() == 0))
      ::_exit(100);
    std::string relato;
    try {
      relato = trabalho();
    } catch (...) {
      ::_exit(101);
    }
    for (std::size_t feito = 0; feito < relato.size();) {
      const ssize_t n = ::write(canal[1], relato.data() + feito, relato.size() - feito);
      if (n <= 0) ::_exit(102);
      feito += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(canal[1]);
  if (filho < 0) {
    ::close(canal[0]);
    return "filho: fork falhou";
  }
  std::string relato;
  char bloco[4096];
  for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;) relato.append(bloco, static_cast<std::size_t>(n));
  ::close(canal[0]);
  int estado = 0;
  if (::waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
    return "filho: terminou com " + std::to_string(estado);
  return relato;
}

// The text with its first `de` replaced by `para` (`de` must be there).
inline std::string Trocado(std::string texto, const std::string& de, const std::string& para) {
  const auto posicao = texto.find(de);
  if (posicao == std::string::npos) return "sem '" + de + "'";
  return texto.replace(posicao, de.size(), para);
}

}  // namespace teste
