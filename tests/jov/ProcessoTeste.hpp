#pragma once
// Runs a test helper program in an environment of its own (the dynamic
// loader reads LD_LIBRARY_PATH only when a process starts) and in a chosen
// folder, with its standard output and error captured together.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace jov::teste {

struct Saida {
  int status = -1;  // exit code; 128 + signal; -1 when it did not start or ran too long
  std::string texto;
};

// This process's environment with the variables of `ambiente` set (a
// value) or removed (nullopt).
inline std::vector<std::string> AmbienteDoFilho(const std::map<std::string, std::optional<std::string>>& ambiente) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string item(*e);
    if (!ambiente.count(item.substr(0, item.find('=')))) env.push_back(item);
  }
  for (const auto& [nome, valor] : ambiente)
    if (valor) env.push_back(nome + "=" + *valor);
  return env;
}

// The texts as the null-terminated array that posix_spawn takes.
inline std::vector<char*> Ponteiros(const std::vector<std::string>& textos) {
  std::vector<char*> p;
  for (const auto& t : textos) p.push_back(const_cast<char*>(t.c_str()));
  p.push_back(nullptr);
  return p;
}

// `ambiente` sets (a value) or removes (nullopt) variables of this
// process's environment for the child; `entrada` is a file for its
// standard input (/dev/null when empty).
inline Saida Executar(const std::vector<std::string>& argv,
                      const std::map<std::string, std::optional<std::string>>& ambiente = {},
                      const std::string& pasta = {}, const std::string& entrada = {}) {
  std::vector<std::string> env = AmbienteDoFilho(ambiente);
  std::vector<char*> args = Ponteiros(argv), envp = Ponteiros(env);

  int tubo[2];
  if (::pipe2(tubo, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 0, entrada.empty() ? "/dev/null" : entrada.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&acoes, tubo[1], 1);
  posix_spawn_file_actions_adddup2(&acoes, tubo[1], 2);
  if (!pasta.empty()) posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
  pid_t pid = -1;
  const int r = ::posix_spawn(&pid, args[0], &acoes, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&acoes);
  ::close(tubo[1]);
  Saida saida;
  if (r != 0) {
    ::close(tubo[0]);
    return saida;
  }
  // Read until the child closes its end, for a minute at most.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool aTempo = true;
  for (char buf[4096];;) {
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    if (resta.count() <= 0) {
      aTempo = false;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd p{tubo[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(resta.count())) <= 0) continue;
    const ssize_t n = ::read(tubo[0], buf, sizeof buf);
    if (n <= 0) break;
    saida.texto.append(buf, static_cast<std::size_t>(n));
  }
  ::close(tubo[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (aTempo) saida.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return saida;
}

// A helper program that runs while the test talks to it: its standard
// input is a pipe the test writes, its standard output and error one the
// test reads. Every wait is bounded; the program is killed when the object
// goes.
class ProcessoEmCurso {
 public:
  ProcessoEmCurso(const std::vector<std::string>& argv,
                  const std::map<std::string, std::optional<std::string>>& ambiente = {}, const std::string& pasta = {}) {
    std::vector<std::string> env = AmbienteDoFilho(ambiente);
    std::vector<char*> args = Ponteiros(argv), envp = Ponteiros(env);
    int entrada[2], saida[2];
    if (::pipe2(entrada, O_CLOEXEC) != 0) return;
    if (::pipe2(saida, O_CLOEXEC) != 0) {
      ::close(entrada[0]);
      ::close(entrada[1]);
      return;
    }
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, entrada[0], 0);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], 1);
    posix_spawn_file_actions_adddup2(&acoes, saida[1], 2);
    if (!pasta.empty()) posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
    if (::posix_spawn(&pid_, args[0], &acoes, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&acoes);
    ::close(entrada[0]);
    ::close(saida[1]);
    escrita_ = entrada[1];
    leitura_ = saida[0];
  }
  ~ProcessoEmCurso() {
    Esperar();
    if (leitura_ >= 0) ::close(leitura_);
  }
  ProcessoEmCurso(const ProcessoEmCurso&) = delete;
  ProcessoEmCurso& operator=(const ProcessoEmCurso&) = delete;

  // Everything it wrote up to and including the first `marca` not read
  // before; "" when it ends or a minute passes first (what it wrote then
  // stays in Texto()).
  std::string LerAte(std::string_view marca) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      if (const std::size_t pos = texto_.find(marca, lido_); pos != std::string::npos) {
        std::string parte = texto_.substr(lido_, pos + marca.size() - lido_);
        lido_ = pos + marca.size();
        return parte;
      }
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
      if (fim_ || resta.count() <= 0 || leitura_ < 0) return {};
      pollfd p{leitura_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(resta.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(leitura_, buf, sizeof buf);
      if (n <= 0) {
        fim_ = true;
        return {};
      }
      texto_.append(buf, static_cast<std::size_t>(n));
    }
  }
  void Escrever(std::string_view texto) {
    if (escrita_ >= 0 && ::write(escrita_, texto.data(), texto.size()) != static_cast<ssize_t>(texto.size())) {
      ::close(escrita_);
      escrita_ = -1;
    }
  }
  // Its exit code once it has ended, as Saida's: -1 when it did not end
  // its output within a minute (it is killed then).
  int Esperar() {
    if (pid_ <= 0) return -1;
    if (esperado_) return status_;
    if (escrita_ >= 0) {
      ::close(escrita_);
      escrita_ = -1;
    }
    LerAte(std::string_view("\0", 1));  // everything, until it closes its end
    if (!fim_) ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    esperado_ = true;
    status_ = !fim_ ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  const std::string& Texto() const { return texto_; }

 private:
  pid_t pid_ = -1;
  int escrita_ = -1, leitura_ = -1, status_ = -1;
  bool fim_ = false, esperado_ = false;
  std::string texto_;
  std::size_t lido_ = 0;
};

}  // namespace jov::teste
