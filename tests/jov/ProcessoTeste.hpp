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
#include <vector>

extern char** environ;

namespace jov::teste {

struct Saida {
  int status = -1;  // exit code; 128 + signal; -1 when it did not start or ran too long
  std::string texto;
};

// `ambiente` sets (a value) or removes (nullopt) variables of this
// process's environment for the child; `entrada` is a file for its
// standard input (/dev/null when empty).
inline Saida Executar(const std::vector<std::string>& argv,
                      const std::map<std::string, std::optional<std::string>>& ambiente = {},
                      const std::string& pasta = {}, const std::string& entrada = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string item(*e);
    if (!ambiente.count(item.substr(0, item.find('=')))) env.push_back(item);
  }
  for (const auto& [nome, valor] : ambiente)
    if (valor) env.push_back(nome + "=" + *valor);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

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

}  // namespace jov::teste
