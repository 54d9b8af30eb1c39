#include "korax/services/DocumentoXML.hpp"

#include <cstring>
#include <limits>

#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/cfe/CupomEletronico.hpp"
#include "korax/documents/nfce/NotaFiscalEletronica.hpp"
#include "korax/documents/xml/Document.hpp"
#include "platform/file/RegularFile.hpp"

namespace PALVO_KORAX {

namespace {

[[nodiscard]] bool Alfanumerico(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What ends a namespace prefix read backwards from its colon.
[[nodiscard]] bool FimDePrefixo(char c)
{
    return c == '<' || c == '>' || c == '/' || c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// "<name" in the text, or "<prefix:name": the start of an element of that
// local name, as the kind is recognised before the text is parsed.
[[nodiscard]] bool TemMarca(const char* texto, const char* nome)
{
    for (const char* achado = std::strstr(texto, nome); achado != nullptr;
         achado = std::strstr(achado + 1, nome)) {
        if (achado == texto)
            continue;
        if (achado[-1] == '<')
            return true;
        if (achado[-1] != ':')
            continue;
        const char* p = achado - 1;
        while (p > texto && !FimDePrefixo(p[-1]))
            --p;
        if (p > texto && p < achado - 1 && p[-1] == '<')
            return true;
    }
    return false;
}

// Only a regular file is read: a device or a pipe named by the caller
// could block the call or never end. One past the bound is not read.
[[nodiscard]] bool LerArquivo(const char* caminho, std::string& conteudo, bool& grandeDemais)
{
    platform::file::WholeFile lido = platform::file::ReadWholeFile(caminho, TamanhoMaximoDocumentoXML);
    grandeDemais = lido.status == platform::file::FileError::TooLarge;
    if (!lido.Ok())
        return false;
    conteudo = std::move(lido.text);
    return true;
}

}  // namespace

std::string MensagemDocumentoGrandeDemais()
{
    return "O documento XML tem mais de " + std::to_string(TamanhoMaximoDocumentoXML) +
           " bytes (4 MiB) e não foi lido.";
}

bool DocumentoGrandeDemais(const char* texto)
{
    return texto != nullptr && ::strnlen(texto, TamanhoMaximoDocumentoXML + 1) > TamanhoMaximoDocumentoXML;
}

int TipoDocumentoXML(const char* texto)
{
    if (texto == nullptr)
        return TipoXML::Nenhum;
    if (TemMarca(texto, "infNFe"))
        return TipoXML::NFCe;
    if (!TemMarca(texto, "infCFe"))
        return TipoXML::Nenhum;
    return TemMarca(texto, "CFeCanc") ? TipoXML::CFeCancelamento : TipoXML::CFeVenda;
}

bool DocumentoXMLInteiro(const char* texto, int tipo)
{
    if (texto == nullptr)
        return false;
    XML::Document documento;
    if (!documento.LoadText(texto, Misc::Utf8ParaLatin1))
        return false;
    switch (tipo) {
    case TipoXML::NFCe:
        return !Palvo::NFCe::InfNFe(documento)->IsNull();
    case TipoXML::CFeVenda:
        return !Palvo::CFe::InfCFeVenda(documento)->IsNull();
    case TipoXML::CFeCancelamento:
        return !Palvo::CFe::InfCFeCancelamento(documento)->IsNull();
    default:
        return false;
    }
}

int LerDocumentoXML(const char*& texto, std::string& conteudo, bool& grandeDemais)
{
    grandeDemais = false;
    int tipo = TipoDocumentoXML(texto);
    const char* documento = texto;
    if (tipo == TipoXML::Nenhum) {
        if (texto == nullptr || !LerArquivo(texto, conteudo, grandeDemais))
            return TipoXML::Nenhum;
        documento = conteudo.c_str();
        tipo = TipoDocumentoXML(documento);
        if (tipo == TipoXML::Nenhum)
            return TipoXML::Nenhum;
    }
    // A document read only in part would print as far as it was read.
    if (!DocumentoXMLInteiro(documento, tipo))
        return TipoXML::Nenhum;
    texto = documento;
    return tipo;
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
