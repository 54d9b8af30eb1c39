// The three exports that print fiscal XML (CF-e SAT sale and cancellation,
// NFC-e), as a text or as the path of a file.
#include "korax/api/exports/Exportacao.hpp"

using namespace PALVO_KORAX;

namespace {

// Bounds given to TextoEntreAspasLimitado when the XML is logged: 256 for VX693_iImprimirXML and
// VX693_iImprimirXMLString, 200 for VX693_iImprimirXML_NFCe.
constexpr int LimiteXML = 256;
constexpr int LimiteXMLNFCe = 200;

// The shared body. The two security texts of the NFC-e QR code (p5, p6)
// never reach the log; p8 is logged and read by nothing else.
[[nodiscard]] int ImprimirXML(const char* nome, int limite, const char* xml, const char* protocolo, const char* dataHora,
                int opcaoDANFE, const char* idCsc, const char* csc, int opcaoExibicao, unsigned char reservado,
                bool comValorPago, const char* valorPago)
{
    return Exportar([&](EntradaLog& registro) REQUIRES(Contexto.mutexApi) {
        // Eight parameters are always logged, and valorPago is added as a ninth only when
        // comValorPago is set, so the declared count follows that flag.
        registro.IniciarChamada(nome, comValorPago ? 9 : 8)
            .ParametroValor(TextoEntreAspasLimitado(xml, limite))
            .ParametroTexto(protocolo)
            .ParametroTexto(dataHora)
            .ParametroInteiro(opcaoDANFE)
            .ParametroOculto(idCsc)
            .ParametroOculto(csc)
            .ParametroInteiro(opcaoExibicao)
            .ParametroInteiro(reservado);
        if (comValorPago)
            registro.ParametroTexto(valorPago);
        // The null test must come before the dereference of xml. Either refusal names parameter 1
        // and never reaches the context. For example, xml == "" yields RecusarParametro(registro,
        // 1, MensagemCampoVazio()).
        const CodigoExportacao codigo =
            xml == nullptr   ? RecusarParametro(registro, 1, MensagemPonteiroNulo())
            : *xml == '\0' ? RecusarParametro(registro, 1, MensagemCampoVazio())
                             : Contexto.ImprimirDocumentoXMLExportado(xml, protocolo, dataHora, opcaoDANFE, idCsc,
                                                                      csc, opcaoExibicao,
                                                                      comValorPago ? valorPago : nullptr, registro);
        // The wait for the current printer runs only after a successful print. A refused parameter
        // or any other code returns at once.
        if (codigo == Retorno::Verdadeiro)
            AguardarImpressoraAtual(Contexto);
        // This is either the refusal's code or the context's code, returned unchanged.
        return codigo;
    });
}

}  // namespace

KORAX_EXPORTA int VX693_iImprimirXML(const char* xml, const char* protocolo, const char* dataHoraProtocolo,
                                     int opcaoDANFE, const char* idCsc, const char* csc, int opcaoExibicao,
                                     unsigned char reservado)
{
    // With no paid value, nullptr is forwarded and the log keeps eight parameters.
    return ImprimirXML("VX693_iImprimirXML", LimiteXML, xml, protocolo, dataHoraProtocolo, opcaoDANFE, idCsc, csc,
                       opcaoExibicao, reservado, false, nullptr);
}

KORAX_EXPORTA int VX693_iImprimirXMLString(const char* xml, const char* protocolo, const char* dataHoraProtocolo,
                                           int opcaoDANFE, const char* idCsc, const char* csc, int opcaoExibicao,
                                           unsigned char reservado)
{
    // It takes the same arguments and the same bound as VX693_iImprimirXML; only the logged name
    // differs.
    return ImprimirXML("VX693_iImprimirXMLString", LimiteXML, xml, protocolo, dataHoraProtocolo, opcaoDANFE, idCsc,
                       csc, opcaoExibicao, reservado, false, nullptr);
}

KORAX_EXPORTA int VX693_iImprimirXML_NFCe(const char* xml, const char* protocolo, const char* dataHoraProtocolo,
                                          int opcaoDANFE, const char* idCsc, const char* csc, int opcaoExibicao,
                                          unsigned char reservado, const char* valorPago)
{
    // This is the only export that logs and forwards valorPago, and it uses the smaller XML bound.
    return ImprimirXML("VX693_iImprimirXML_NFCe", LimiteXMLNFCe, xml, protocolo, dataHoraProtocolo, opcaoDANFE,
                       idCsc, csc, opcaoExibicao, reservado, true, valorPago);
}
