#pragma once
// The two reports of the automation wrapper, appended to their files in the
// log folder (the library's own folder is not ours to write on this
// platform):
// - "bugreport.txt": a data module that could not be created;
// - "tr_report.txt": a method that returned with its transaction open.
// A new entry of an existing file is set off by a line of one blank and a
// line of 77 "=". Failures raise ErroArquivoLog: the client must learn that
// the report is missing.

#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

#include "jov/automation/VCLComAmbiente.hpp"
#include "jov/automation/VCLComMonitor.hpp"

namespace jov {

inline constexpr std::string_view kArquivoBugReport = "bugreport.txt";
inline constexpr std::string_view kArquivoRelatorioTransacao = "tr_report.txt";

// The C++ name of a class ("platform::data::DatabaseError").
[[nodiscard]] std::string NomeDaClasse(const std::type_info& classe);

// Appends the entry of a failed creation; returns the file's path.
[[nodiscard]] std::string GravarBugReport(AmbienteVCLCom& ambiente, std::string_view classeCom, const std::exception& erro);
// Appends the entry of a transaction left open; returns the file's path.
[[nodiscard]] std::string GravarRelatorioTransacao(AmbienteVCLCom& ambiente, const RegistroChamada& registro);

}  // namespace jov
