#pragma once
// The C library's pt_BR.UTF-8 locale (a comma as the decimal mark, "."
// grouping thousands), compiled once per test process with localedef into
// a folder of its own: a test sets LOCPATH to the folder (for itself or
// for a host it starts) and then the locale by name, so that it does not
// depend on which locales the machine has installed.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

constexpr const char* kLocalePtBr = "pt_BR.UTF-8";

// The folder holding kLocalePtBr, for LOCPATH; empty when localedef could
// not make it (the package "locales" holds its source). Removed at the
// process's end.
inline std::string PastaLocalePtBr() {
  struct Pasta {
    std::filesystem::path caminho;
    bool feita = false;
    Pasta() : caminho(std::filesystem::temp_directory_path() / ("kx_locale_pt_br_" + std::to_string(::getpid()))) {
      std::filesystem::create_directories(caminho);
      const std::string comando =
          "localedef -i pt_BR -f UTF-8 '" + (caminho / kLocalePtBr).string() + "' >/dev/null 2>&1";
      feita = std::system(comando.c_str()) == 0;
    }
    ~Pasta() {
      std::error_code erro;
      std::filesystem::remove_all(caminho, erro);
    }
  };
  static const Pasta pasta;
  return pasta.feita ? pasta.caminho.string() : std::string();
}

}  // namespace test_support
