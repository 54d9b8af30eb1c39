// The fiscal XML print service behind the three XML exports.
//
// It prints on the current printer, which the frame obtains before it calls
// it. While this build does not hold it, it raises ServicoIndisponivel,
// which the frame reports as 0 "FALSE".

#include "korax/context/ContextoBiblioteca.hpp"

namespace PALVO_KORAX {

int ContextoBiblioteca::ImprimirDocumentoXMLExportado(const char*, const char*, const char*, int, const char*,
                                                      const char*, int, const char*, EntradaLog&)
{
    throw ServicoIndisponivel();
}

}  // namespace PALVO_KORAX
