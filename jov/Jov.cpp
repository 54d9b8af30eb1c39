// The exported functions. Each copies its texts and hands them to the report
// data module's writer; until the writers exist every call answers -1. No
// exception leaves an export.

#include "jov/Jov.hpp"

#include <string>

#include "jov/Inicializacao.hpp"

namespace {

std::string Texto(const char* p) { return p ? std::string(p) : std::string(); }

// The frame of every export: -1 when the library did not load or anything raises.
template <class Escritor>
std::int32_t Exportar(Escritor&& escritor) noexcept {
  try {
    if (jov::CargaFalhou()) return -1;
    return escritor() ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

}  // namespace

extern "C" {

std::int32_t JOV_STDCALL VendasCPFCNPJ(const char* CdFilial, const char* CpfCnpj, const char* MesAno,
                                        const char* NomePaf, const char* VersaoPaf, const char* Diretorio,
                                        const char* NomeArquivo) {
  return Exportar([&] {
    const std::string args[] = {Texto(CdFilial),  Texto(CpfCnpj),   Texto(MesAno),     Texto(NomePaf),
                                Texto(VersaoPaf), Texto(Diretorio), Texto(NomeArquivo)};
    (void)args;
    return false;  // the sales-by-customer writer is not built yet
  });
}

std::int32_t JOV_STDCALL RegistroPaf(const char* CdFilial, const char* CdCaixa, const char* DataIni,
                                      const char* DataFim, const char* Diretorio, const char* NomeArquivo) {
  return Exportar([&] {
    const std::string args[] = {Texto(CdFilial), Texto(CdCaixa),   Texto(DataIni),
                                Texto(DataFim),  Texto(Diretorio), Texto(NomeArquivo)};
    (void)args;
    return false;  // the registration writer is not built yet
  });
}

std::int32_t JOV_STDCALL RequisicaoExterna(const char* CdFilial, const char* DataIni, const char* DataFim,
                                            const char* NomePaf, const char* VersaoPaf, const char* Diretorio,
                                            const char* NomeArquivo) {
  return Exportar([&] {
    const std::string args[] = {Texto(CdFilial),  Texto(DataIni),   Texto(DataFim),    Texto(NomePaf),
                                Texto(VersaoPaf), Texto(Diretorio), Texto(NomeArquivo)};
    (void)args;
    return false;  // the external requisitions writer is not built yet
  });
}

}  // extern "C"
