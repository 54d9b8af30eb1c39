// A host program of libjov.so, as a point-of-sale program loads it:
//   hospedeiro_jov LIBRARY EXPORT ARG... [+ EXPORT ARG...]...
// loads the library, calls each export with the texts given (six for
// RegistroPaf, seven for the others) and prints "RETORNO n" after each.
// Before every call but the first it waits for a line on its standard
// input, so a test can change the world between two calls of one process.
//   hospedeiro_jov LIBRARY -t TIMES EXPORT ARG... [+ EXPORT ARG...]...
// calls each export from a thread of its own, TIMES times, all threads
// let go at once, as a host that does not wait for one call before the
// next; then prints each thread's results in the order of the exports.
// The library stays loaded until the process ends, as a host keeps it.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using Export7 = std::int32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                 const char*);
using Export6 = std::int32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*);

// The PostgreSQL driver keeps a few bytes per connection that it never
// frees; not ours to report.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:psqlodbca.so\nleak:psqlodbcw.so\n";
}

namespace {

// Whether the export and its count of arguments are known.
bool Conhecida(const std::string& nome, const std::vector<char*>& a) {
  return (nome == "RegistroPaf" && a.size() == 6) ||
         ((nome == "VendasCPFCNPJ" || nome == "RequisicaoExterna") && a.size() == 7);
}

std::int32_t Resultado(void* lib, const std::string& nome, const std::vector<char*>& a) {
  if (nome == "RegistroPaf") return reinterpret_cast<Export6>(::dlsym(lib, "RegistroPaf"))(a[0], a[1], a[2], a[3], a[4], a[5]);
  return reinterpret_cast<Export7>(::dlsym(lib, nome.c_str()))(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
}

// One call; false when the export or its arguments are not known.
bool Chamar(void* lib, const std::string& nome, const std::vector<char*>& a) {
  if (!Conhecida(nome, a)) return false;
  const std::int32_t r = Resultado(lib, nome, a);
  std::fflush(stderr);
  std::printf("RETORNO %d\n", r);
  std::fflush(stdout);
  return true;
}

struct Chamada {
  std::string nome;
  std::vector<char*> argumentos;
  std::vector<std::int32_t> resultados;
};

// Each call in a thread of its own, `vezes` times, all let go together.
int EmThreads(void* lib, int vezes, std::vector<Chamada>& chamadas) {
  for (const Chamada& c : chamadas)
    if (!Conhecida(c.nome, c.argumentos)) return 2;
  std::latch largada(static_cast<std::ptrdiff_t>(chamadas.size()));
  std::vector<std::thread> threads;
  for (Chamada& c : chamadas)
    threads.emplace_back([&] {
      largada.arrive_and_wait();
      for (int i = 0; i < vezes; ++i) c.resultados.push_back(Resultado(lib, c.nome, c.argumentos));
    });
  for (std::thread& t : threads) t.join();
  std::fflush(stderr);
  for (const Chamada& c : chamadas)
    for (const std::int32_t r : c.resultados) std::printf("RETORNO %d\n", r);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  void* lib = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::printf("NAO CARREGADA %s\n", ::dlerror());
    return 3;
  }
  if (std::string(argv[2]) == "-t") {
    if (argc < 5) return 2;
    const int vezes = std::atoi(argv[3]);
    std::vector<Chamada> chamadas;
    for (int i = 4; i < argc;) {
      Chamada c{argv[i++], {}, {}};
      while (i < argc && std::string(argv[i]) != "+") c.argumentos.push_back(argv[i++]);
      ++i;  // the "+"
      chamadas.push_back(std::move(c));
    }
    return EmThreads(lib, vezes, chamadas);
  }
  for (int i = 2; i < argc;) {
    if (i > 2) {
      char linha[64];
      if (!std::fgets(linha, sizeof linha, stdin)) return 4;
    }
    const std::string nome = argv[i++];
    std::vector<char*> argumentos;
    while (i < argc && std::string(argv[i]) != "+") argumentos.push_back(argv[i++]);
    ++i;  // the "+"
    if (!Chamar(lib, nome, argumentos)) return 2;
  }
  return 0;
}
