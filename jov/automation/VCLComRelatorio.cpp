/*
 * Appends two kinds of report entry to files in the log folder. One is a bug report for an
 * exception, naming the host program, this code's file, the class given and the exception's type
 * and message. The other records a transaction left pending after a server method ended, with the
 * call's record. Both go through Acrescentar, which adds a separator and a heading only when the
 * file already existed, and both return the full path written.
 */
#include "jov/automation/VCLComRelatorio.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "jov/automation/ArquivoLog.hpp"

namespace jov {

namespace {

const std::string kSeparador(77, '=');
// The trailing blanks are part of the heading text written between entries.
constexpr std::string_view kTransacaoPendente =
    "Transa\xE7\xE3o pendente ap\xF3s t\xE9rmino da execu\xE7\xE3o do m\xE9todo do servidor            ";

[[nodiscard]] std::string Com(std::string_view rotulo, std::string_view valor) {
  std::string r(rotulo);
  r += valor;
  return r;
}

// Opens the report and writes one entry; `cabecalho` follows the separator
// when the file was there already.
[[nodiscard]] std::string Acrescentar(AmbienteVCLCom& ambiente, std::string_view arquivo, std::vector<std::string> cabecalho,
                        const std::vector<std::string>& linhas) {
  const std::string caminho = ambiente.PastaLogs() + std::string(arquivo);
  ArquivoLog log(caminho);
  std::vector<std::string> entrada;
  // A new file starts directly with the entry lines. An existing file first gets a line holding
  // one space, then the separator, then the heading.
  if (log.Existia()) {
    entrada = {" ", kSeparador};
    entrada.insert(entrada.end(), cabecalho.begin(), cabecalho.end());
  }
  entrada.insert(entrada.end(), linhas.begin(), linhas.end());
  log.Escrever(entrada);
  return caminho;
}

}  // namespace

std::string NomeDaClasse(const std::type_info& classe) {
  const char* nome = classe.name();
  int estado = 0;
  // __cxa_demangle allocates its result with malloc, so std::free is the deleter; a status of 0
  // with a non-null result means it succeeded.
  std::unique_ptr<char, void (*)(void*)> legivel(abi::__cxa_demangle(nome, nullptr, nullptr, &estado), std::free);
  // Falls back to the raw name from type_info when demangling fails.
  return estado == 0 && legivel ? std::string(legivel.get()) : std::string(nome);
}

std::string GravarBugReport(AmbienteVCLCom& ambiente, std::string_view classeCom, const std::exception& erro) {
  const ArquivosDoModulo& a = ambiente.Arquivos();
  // In this report the heading is just a line holding one space.
  return Acrescentar(ambiente, kArquivoBugReport, {" "},
                     {
                         Com("Data/Hora .: ", platform::component::DateTimeToStr(ambiente.Agora())),
                         Com("EXE .......: ", a.caminhoPrograma),
                         Com("DLL .......: ", a.caminhoModulo),
                         Com("Datamodule : ", classeCom),
                         Com("Erro ......: ", NomeDaClasse(typeid(erro))),
                         Com("Mensagem ..: ", erro.what()),
                     });
}

std::string GravarRelatorioTransacao(AmbienteVCLCom& ambiente, const RegistroChamada& registro) {
  // Between entries, this report repeats the pending-transaction heading and then a second
  // separator.
  return Acrescentar(ambiente, kArquivoRelatorioTransacao, {std::string(kTransacaoPendente), kSeparador},
                     {
                         Com("Data/Hora .: ", platform::component::DateTimeToStr(ambiente.Agora())),
                         Com("DLL .......: ", ambiente.Arquivos().caminhoModulo),
                         Com("Datamodule : ", registro.modulo),
                         Com("M\xE9todo ....: ", registro.metodo),
                         Com("Operador ..: ", registro.operador),
                         Com("Rem. Host .: ", registro.maquina),
                         Com("Rem. Aplic.: ", registro.aplicacao),
                     });
}

}  // namespace jov
