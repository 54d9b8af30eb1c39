// A host program of libjov.so, as a point-of-sale program loads it:
//   hospedeiro_jov LIBRARY EXPORT ARG...
// loads the library, calls the export with the texts given (six for
// RegistroPaf, seven for the others) and prints "RETORNO n". The library
// stays loaded until the process ends, as a host keeps it.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <string>

using Export7 = std::int32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                                 const char*);
using Export6 = std::int32_t (*)(const char*, const char*, const char*, const char*, const char*, const char*);

// The PostgreSQL driver keeps a few bytes per connection that it never
// frees; not ours to report.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:psqlodbca.so\nleak:psqlodbcw.so\n";
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  void* lib = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::printf("NAO CARREGADA %s\n", ::dlerror());
    return 3;
  }
  const std::string nome = argv[2];
  char** a = argv + 3;
  const int n = argc - 3;
  std::int32_t r = 0;
  if (nome == "RegistroPaf" && n == 6) {
    r = reinterpret_cast<Export6>(::dlsym(lib, "RegistroPaf"))(a[0], a[1], a[2], a[3], a[4], a[5]);
  } else if ((nome == "VendasCPFCNPJ" || nome == "RequisicaoExterna") && n == 7) {
    r = reinterpret_cast<Export7>(::dlsym(lib, nome.c_str()))(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
  } else {
    return 2;
  }
  std::fflush(stderr);
  std::printf("RETORNO %d\n", r);
  return 0;
}
