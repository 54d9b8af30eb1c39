// The registration file of one cash register of a branch for a period:
// its frame, and the place where its records go.

#include <stdexcept>

#include "jov/Jov00001.hpp"

namespace jov {

bool TdtmJOV::GerarRegistroPaf(std::string_view CdFilial, std::string_view CdCaixa, std::string_view DataIni,
                               std::string_view DataFim, std::string_view Diretorio, std::string_view NomeArquivo) {
  return EscreverRelatorio("RegistroPaf", CdFilial, Diretorio, NomeArquivo, [&](RegistrosRelatorio& r) {
    return MontarRegistrosPaf(CdFilial, CdCaixa, DataIni, DataFim, r);
  });
}

// The records in file order, after the stock date is recorded: U1 (the
// company block, r.empresa), A2, P2, E2, S2, S3, J1, J2. Until they are
// built the file is not written: an empty registration file would pass for
// a shop with nothing to report.
bool TdtmJOV::MontarRegistrosPaf(std::string_view, std::string_view, std::string_view, std::string_view,
                                 RegistrosRelatorio&) {
  throw std::runtime_error("registros U1 a J2 ainda n\xE3o dispon\xEDveis nesta vers\xE3o");
}

}  // namespace jov
