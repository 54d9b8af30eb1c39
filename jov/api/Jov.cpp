// The exported functions. Each copies its texts and hands them to the
// writer of the library's report data module: 0 when the file was written,
// -1 otherwise. No exception leaves an export, and no two run at once. Each
// runs with the C library's classic locale on its thread, whatever locale
// the host set (numbers in the report files and in what a database driver
// converts); in a child (fork) of the process that loaded the library each
// is refused.

#include "jov/api/Jov.hpp"

#include <string>

#include "jov/api/Inicializacao.hpp"
#include "jov/api/ProcessoFilho.hpp"
#include "jov/base/Diario.hpp"
#include "jov/base/TravaExportacoes.hpp"
#include "jov/jov.h"  // the installed declarations must be these
#include "jov/reports/Jov00001.hpp"
#include "platform/host/ClassicLocale.hpp"
#include "platform/host/CallInThisThread.hpp"
#include "platform/host/ForkedChild.hpp"
#include "platform/host/StandardDescriptors.hpp"

namespace {

[[nodiscard]] std::string Texto(const char* p) { return p ? std::string(p) : std::string(); }

// The frame of every export: -1 when the library did not load or anything
// raises. A host sees only the -1, so a refusal after a failed load says
// why on every call, as a report that fails does.
template <class Escritor>
[[nodiscard]] std::int32_t Exportar(const char* relatorio, Escritor&& escritor) noexcept {
  try {
    const platform::host::ClassicLocaleScope locale;
    if (platform::host::InForkedChild()) {
      jov::RegistrarErroNoFilho(std::string(relatorio) + jov::kMensagemProcessoFilho);
      return -1;
    }
    // A host that closed its standard descriptors after the load: open
    // again before the export opens a report or a connection, so that no
    // line of the log lands in one.
    platform::host::OpenStandardDescriptors();
    // A fork on this thread during the export must not wait for its locks.
    const platform::host::CallInThisThread naExportacao;
    const jov::VezExportacao vez(jov::Exportacoes());
    jov::TdtmJOV* modulo = jov::ModuloRelatorios();
    if (jov::CargaFalhou() || !modulo) {
      jov::RegistrarErro(std::string(relatorio) + " n\xE3o gerado: " +
                         (jov::CargaFalhou() ? jov::FalhaDeCarga() : "m\xF3" "dulo de relat\xF3rios n\xE3o criado"));
      return -1;
    }
    return escritor(*modulo) ? 0 : -1;
  } catch (...) {
    return -1;
  }
}

}  // namespace

extern "C" {

std::int32_t JOV_STDCALL VendasCPFCNPJ(const char* CdFilial, const char* CpfCnpj, const char* MesAno,
                                        const char* NomePaf, const char* VersaoPaf, const char* Diretorio,
                                        const char* NomeArquivo) {
  return Exportar("VendasCPFCNPJ", [&](jov::TdtmJOV& m) {
    return m.GerarVendasCPFCNPJ(Texto(CdFilial), Texto(CpfCnpj), Texto(MesAno), Texto(NomePaf), Texto(VersaoPaf),
                                Texto(Diretorio), Texto(NomeArquivo));
  });
}

std::int32_t JOV_STDCALL RegistroPaf(const char* CdFilial, const char* CdCaixa, const char* DataIni,
                                      const char* DataFim, const char* Diretorio, const char* NomeArquivo) {
  return Exportar("RegistroPaf", [&](jov::TdtmJOV& m) {
    return m.GerarRegistroPaf(Texto(CdFilial), Texto(CdCaixa), Texto(DataIni), Texto(DataFim), Texto(Diretorio),
                              Texto(NomeArquivo));
  });
}

std::int32_t JOV_STDCALL RequisicaoExterna(const char* CdFilial, const char* DataIni, const char* DataFim,
                                            const char* NomePaf, const char* VersaoPaf, const char* Diretorio,
                                            const char* NomeArquivo) {
  return Exportar("RequisicaoExterna", [&](jov::TdtmJOV& m) {
    return m.GerarRequisicaoExterna(Texto(CdFilial), Texto(DataIni), Texto(DataFim), Texto(NomePaf), Texto(VersaoPaf),
                                    Texto(Diretorio), Texto(NomeArquivo));
  });
}

}  // extern "C"
