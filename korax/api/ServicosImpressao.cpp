// The print services behind the exports: text files, the markup
// interpreter, PDF pages, images, the QR code with text beside it, the kept
// raster and the fiscal XML printouts.
//
// Every one of them prints on the current printer, which the frame obtains
// before it calls them. A service that this build does not hold raises
// ServicoIndisponivel, which the frame reports as 0 "FALSE".

#include "korax/api/ContextoBiblioteca.hpp"

namespace PALVO_KORAX {

int ContextoBiblioteca::ImprimirArquivoTexto(const char*, EntradaLog&, std::string&)
{
    throw ServicoIndisponivel();
}

void ContextoBiblioteca::InterpretarMarcacao(const char*, std::size_t)
{
    throw ServicoIndisponivel();
}

int ContextoBiblioteca::ImprimirPDF(const char*, EntradaLog&)
{
    throw ServicoIndisponivel();
}

int ContextoBiblioteca::ImprimirArquivoImagem(const char*, EntradaLog&)
{
    throw ServicoIndisponivel();
}

void ContextoBiblioteca::ImprimirQRCodeTextoDireita(const char*, const char*)
{
    throw ServicoIndisponivel();
}

int ContextoBiblioteca::CarregarBMPMemoria(const char*, int, EntradaLog&)
{
    throw ServicoIndisponivel();
}

int ContextoBiblioteca::ImprimirBMPMemoria(EntradaLog&)
{
    throw ServicoIndisponivel();
}

int ContextoBiblioteca::ImprimirDocumentoXMLExportado(const char*, const char*, const char*, int, const char*,
                                                      const char*, int, const char*, EntradaLog&)
{
    throw ServicoIndisponivel();
}

}  // namespace PALVO_KORAX
