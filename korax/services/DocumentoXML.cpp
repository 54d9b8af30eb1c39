#include "korax/services/DocumentoXML.hpp"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "korax/base/LeituraArquivo.hpp"

namespace PALVO_KORAX {

namespace {

bool Alfanumerico(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only a regular file is read: a device or a pipe named by the caller
// could block the call or never end.
bool LerArquivo(const char* caminho, std::string& conteudo)
{
    std::error_code erro;
    if (!std::filesystem::is_regular_file(caminho, erro))
        return false;
    return Misc::LerArquivoInteiro(caminho, conteudo);
}

}  // namespace

int TipoDocumentoXML(const char* texto)
{
    if (texto == nullptr)
        return TipoXML::Nenhum;
    if (std::strstr(texto, "<infNFe") != nullptr)
        return TipoXML::NFCe;
    if (std::strstr(texto, "<infCFe") == nullptr)
        return TipoXML::Nenhum;
    return std::strstr(texto, "<CFeCanc") != nullptr ? TipoXML::CFeCancelamento : TipoXML::CFeVenda;
}

int LerDocumentoXML(const char*& texto, std::string& conteudo)
{
    const int tipo = TipoDocumentoXML(texto);
    if (tipo != TipoXML::Nenhum || texto == nullptr)
        return tipo;
    if (!LerArquivo(texto, conteudo))
        return TipoXML::Nenhum;
    const int tipoArquivo = TipoDocumentoXML(conteudo.c_str());
    if (tipoArquivo != TipoXML::Nenhum)
        texto = conteudo.c_str();
    return tipoArquivo;
}

std::string ChaveAcessoXML(const char* texto)
{
    if (texto == nullptr)
        return {};
    // The anchor is the name that comes first in the text.
    const char* ancora = nullptr;
    for (const char* nome : {"infCFe", "infNFe", "CFeCanc"}) {
        const char* achado = std::strstr(texto, nome);
        if (achado != nullptr && (ancora == nullptr || achado < ancora))
            ancora = achado;
    }
    const char* id = ancora != nullptr ? std::strstr(ancora, "Id=\"") : nullptr;
    if (id == nullptr)
        return {};
    const char* inicio = id + 4;
    const char* fim = inicio;
    while (Alfanumerico(*fim))
        ++fim;
    return std::string(inicio, fim);
}

}  // namespace PALVO_KORAX
