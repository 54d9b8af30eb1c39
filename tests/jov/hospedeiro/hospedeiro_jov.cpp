// A host program of libjov.so, as a point-of-sale program loads it:
//   hospedeiro_jov LIBRARY EXPORT ARG... [+ EXPORT ARG...]...
// loads the library, calls each export with the texts given (six for
// RegistroPaf, seven for the others) and prints "RETORNO n" after each.
// Before every call but the first it waits for a line on its standard
// input, so a test can change the world between two calls of one process.
// The library stays loaded until the process ends, as a host keeps it.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <string>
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

// One call; false when the export or its arguments are not known.
bool Chamar(void* lib, const std::string& nome, const std::vector<char*>& a) {
  std::int32_t r = 0;
  if (nome == "RegistroPaf" && a.size() == 6) {
    r = reinterpret_cast<Export6>(::dlsym(lib, "RegistroPaf"))(a[0], a[1], a[2], a[3], a[4], a[5]);
  } else if ((nome == "VendasCPFCNPJ" || nome == "RequisicaoExterna") && a.size() == 7) {
    r = reinterpret_cast<Export7>(::dlsym(lib, nome.c_str()))(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
  } else {
    return false;
  }
  std::fflush(stderr);
  std::printf("RETORNO %d\n", r);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  void* lib = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::printf("NAO CARREGADA %s\n", ::dlerror());
    return 3;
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
