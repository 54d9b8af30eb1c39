// The fiscal XML print service behind the three XML exports: the shared
// body of the exports, the settings reload and print parameters of each
// printout, and the printouts of the NFC-e and of the CF-e SAT.
//
// It prints on the current printer. An exception raised while a document is
// read or printed ends here: its text goes to the standard output and the
// export answers -27.

#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "korax/base/LeituraNumero.hpp"
#include "korax/base/NumeroBrasileiro.hpp"
#include "korax/base/Texto.hpp"
#include "korax/base/TextoLog.hpp"
#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/layout/ParametrosImpressao.hpp"
#include "korax/documents/printouts/DANFE.hpp"
#include "korax/documents/printouts/ImpressaoCFeCanc.hpp"
#include "korax/documents/printouts/ImpressaoCFeSaida.hpp"
#include "korax/services/CodigosRetorno.hpp"
#include "korax/services/DocumentoXML.hpp"
#include "korax/services/Marcacao.hpp"

namespace PALVO_KORAX {

namespace {

using Palvo::DocumentoFiscal::ParametrosCabecalho;
using Palvo::DocumentoFiscal::ParametrosImpressao;
namespace Opcao = Palvo::DocumentoFiscal::Opcao;

constexpr std::size_t TamanhoPrefixoChave = 3;  // "CFe", "NFe"
constexpr std::size_t TamanhoDataHora = 19;     // YYYY-MM-DDTHH:MM:SS
constexpr std::size_t TamanhoMinimoIdCsc = 6;
// The type field of the emission record: a record larger than it holds
// the type to compare.
constexpr unsigned TamanhoTipo = sizeof(RegistroEmissaoNFCe::tipo);

// The digits of a date and a time cut from YYYY-MM-DDTHH:MM:SS.
[[nodiscard]] std::string Digitos(const char* texto, std::initializer_list<std::size_t> posicoes)
{
    std::string digitos;
    for (std::size_t p : posicoes)
        digitos.append(texto + p, 2);
    return digitos;
}

// The positions of the exports' parameters that the emission record
// carries.
constexpr int PosicaoDocumento = 1;
constexpr int PosicaoDataHora = 3;
constexpr int PosicaoIdCsc = 5;
constexpr int PosicaoCsc = 6;
constexpr int PosicaoValorPago = 9;

// The amount the host says the consumer paid, in the forms of
// Misc::LerNumero with two decimals; an empty text is no amount, as null
// is. Nothing for any other text: a misread amount would print a wrong
// change as a good one.
[[nodiscard]] std::optional<Palvo::DocumentoFiscal::A2> LerValorPago(const char* texto)
{
    if (*texto == '\0')
        return Palvo::DocumentoFiscal::A2();
    const std::optional<std::int64_t> centesimos = Misc::LerNumero(texto, 2);
    if (!centesimos)
        return std::nullopt;
    return Palvo::DocumentoFiscal::A2::Bruto(*centesimos);
}

// The bounds of an amount paid, as the range message writes them.
[[nodiscard]] std::string MensagemValorPago(const char* texto)
{
    return MensagemForaDaFaixaTexto(
        texto, "0,00",
        Misc::FormatarNumeroBrasileiro(
            Palvo::DocumentoFiscal::A2::Bruto(std::numeric_limits<std::int64_t>::max()).Texto(), 2));
}

}  // namespace

CodigoExportacao ContextoBiblioteca::ImprimirDocumentoXMLExportado(const char* xml, const char* protocolo,
                                                                   const char* dataHoraProtocolo, int opcaoDANFE,
                                                                   const char* idCsc, const char* csc,
                                                                   int opcaoExibicao, const char* valorPago,
                                                                   EntradaLog& registro)
{
    // A document past the bound is refused before it is read, as a text or
    // from its file.
    if (DocumentoGrandeDemais(xml))
        return RecusarParametro(registro, 1, MensagemDocumentoGrandeDemais());
    std::string conteudo;
    const char* texto = xml;
    bool grandeDemais = false;
    const int tipo = LerDocumentoXML(texto, conteudo, grandeDemais);
    if (grandeDemais)
        return RecusarParametro(registro, 1, MensagemDocumentoGrandeDemais());
    if (tipo == TipoXML::Nenhum) {
        registro.DefinirFalha("Arquivo ou documento inválido!");
        return Retornar(registro, Retorno::Falso);
    }
    // A path names the document in the record by its key.
    const std::string chave = ChaveAcessoXML(texto);
    if (chave.size() > TamanhoPrefixoChave &&
        std::strstr(xml, chave.c_str() + TamanhoPrefixoChave) == nullptr)
        registro.Texto() << "Chave de acesso: " << chave << '\n';

    if (VerificarEstadoImpressora(registro))
        return Retornar(registro, Retorno::Falso);
    if (static_cast<unsigned>(opcaoExibicao) > 2)
        return RecusarParametro(registro, 7, MensagemForaDaFaixa(opcaoExibicao, 0, 2));
    if (!(opcaoDANFE == 2 && tipo == TipoXML::NFCe) && static_cast<unsigned>(opcaoDANFE) > 1)
        return RecusarParametro(registro, 4, MensagemForaDaFaixa(opcaoDANFE, 0, 1));

    int opcoesNFCe = 0;
    if (opcaoDANFE == 1)
        opcoesNFCe |= OpcaoNFCe::SemItens;
    if (opcaoDANFE == 2)
        opcoesNFCe |= OpcaoNFCe::Cancelada;
    if (opcaoExibicao == 0)
        opcoesNFCe |= OpcaoNFCe::ExibicaoZero;
    if (opcaoExibicao == 1)
        opcoesNFCe |= OpcaoNFCe::ExibicaoUm;

    ResultadoInterno resultado;
    if (tipo == TipoXML::NFCe) {
        const RegistroEmissaoNFCe emissao{TipoXML::NFCe, csc, idCsc, protocolo, dataHoraProtocolo, valorPago};
        resultado = ImprimirDocumentoXML(texto, &emissao, sizeof emissao, opcoesNFCe, 0, registro);
    } else {
        resultado = ImprimirDocumentoXML(texto, nullptr, 0, opcoesNFCe, 0, registro);
    }
    deslocamentoTexto = 0;
    if (resultado == ResultadoInterno::Sucesso) {
        registro.DespejoHex("XML:", texto, static_cast<unsigned>(std::strlen(texto)));
        registro.DefinirMensagem("");
    }
    return CodigoRetornoInterno(resultado, registro);
}

ResultadoInterno ContextoBiblioteca::ImprimirDocumentoXML(const char* xml, const RegistroEmissaoNFCe* emissao,
                                                          unsigned tamanho, int opcoesNFCe, int, EntradaLog& registro)
{
    if (xml == nullptr)
        return RecusarParametroServico(registro, ResultadoInterno::ParametroNulo, PosicaoDocumento,
                                       MensagemPonteiroNulo());
    // The record is the library's own, built by the export: a fault in it is
    // no parameter of the host's.
    if (emissao == nullptr && tamanho != 0)
        return ResultadoInterno::ParametroNulo;
    if (*xml == '\0')
        return RecusarParametroServico(registro, ResultadoInterno::ParametroVazio, PosicaoDocumento,
                                       MensagemCampoVazio());
    if (DocumentoGrandeDemais(xml))
        return RecusarParametroServico(registro, ResultadoInterno::ParametroForaDaFaixa, PosicaoDocumento,
                                       MensagemDocumentoGrandeDemais());
    // A settings file changed since the last printout takes effect now; a
    // missing one leaves the settings as they are.
    (void)configuracao.Carregar();  // result dropped: a missing file keeps the settings
    AplicarConfiguracaoDocumentos();
    try {
        const int tipo = TipoDocumentoXML(xml);
        if (tipo == TipoXML::Nenhum)
            return ResultadoInterno::FalhaAberturaArquivo;
        const ParametrosDoArquivoInicializacao& c = configuracao;
        const PerfilBobina& perfil = c.perfilAtivo;
        const ParametrosCabecalho cabecalho(perfil.arquivoImagemLogomarca, perfil.colunasTextoCabecalho,
                                            static_cast<unsigned>(perfil.ajusteBrilhoLogomarca * 16 + 15),
                                            perfil.tamanhoLogomarca);
        // The texts of a fiscal document reach the markup with only the
        // formatting tags active, while the printout runs in this call.
        auto filtro = [this](const std::string& trecho, const Palvo::DocumentoFiscal::SaidaTexto& saida)
                          REQUIRES(mutexApi) {
            FiltrarTextoComMarcacao(*this, trecho, saida);
        };
        ParametrosImpressao parametros(
            cabecalho, c.simboloMoeda.c_str(), 0, perfil.fontePadrao - 8, perfil.fontePadrao - 8, c.larguraBobina,
            perfil.centralizarTextoCabecalho ? 1 : 0, perfil.centralizarLogomarca ? 1 : 0,
            tipo == TipoXML::NFCe ? c.nfce.larguraMinimaDescricao : c.sat.larguraMinimaDescricao, ImpressoraAtual(),
            filtro);
        if (c.reconhecerPipeComoNovaLinha)
            parametros.opcoes |= Opcao::kPipeNovaLinha;
        if (c.verificarCalculosXml)
            parametros.opcoes |= Opcao::kVerificarCalculos;
        if (c.mostrarEan)
            parametros.opcoes |= Opcao::kMostrarEAN;
        if (emissao != nullptr && tamanho > TamanhoTipo && emissao->tipo != tipo)
            return ResultadoInterno::TipoDocumentoDiferente;
        if (tipo == TipoXML::NFCe)
            return ImprimirNFCe(xml, emissao, tamanho, opcoesNFCe, parametros, registro);
        return ImprimirCFe(xml, tipo, parametros);
    } catch (const std::exception& erro) {
        std::printf("%s\n", erro.what());
        (void)std::fflush(stdout);  // result dropped: the host's stream; the answer is the code
        return ResultadoInterno::ErroIndefinido;
    }
}

ResultadoInterno ContextoBiblioteca::ImprimirNFCe(const char* xml, const RegistroEmissaoNFCe* emissao,
                                                  unsigned tamanho, int opcoesNFCe, ParametrosImpressao parametros,
                                                  EntradaLog& registro)
{
    if (emissao == nullptr)
        return ResultadoInterno::ParametroNulo;
    if (emissao->tipo != TipoXML::NFCe)
        return ResultadoInterno::TipoDocumentoDiferente;
    // The size of the record as this build lays it out, not a figure of
    // another platform's.
    if (tamanho < sizeof(RegistroEmissaoNFCe))
        return ResultadoInterno::ParametroForaDaFaixa;

    Palvo::DocumentoFiscal::ProtocoloAutorizacao protocolo;
    if (emissao->protocolo != nullptr && *emissao->protocolo != '\0') {
        const char* dataHora = emissao->dataHoraProtocolo;
        if (dataHora == nullptr)
            return RecusarParametroServico(registro, ResultadoInterno::ParametroNulo, PosicaoDataHora,
                                           MensagemPonteiroNulo());
        if (*dataHora == '\0')
            return RecusarParametroServico(registro, ResultadoInterno::ParametroVazio, PosicaoDataHora,
                                           MensagemCampoVazio());
        if (std::strlen(dataHora) < TamanhoDataHora)
            return RecusarParametroServico(registro, ResultadoInterno::ParametroForaDaFaixa, PosicaoDataHora,
                                           MensagemTamanhoMinimo(std::strlen(dataHora), TamanhoDataHora));
        protocolo.nProt = emissao->protocolo;
        protocolo.dataRecebimento = Digitos(dataHora, {0, 2, 5, 8});
        protocolo.horaRecebimento = Digitos(dataHora, {11, 14, 17});
    }

    if (emissao->idCsc == nullptr)
        return RecusarParametroServico(registro, ResultadoInterno::ParametroNulo, PosicaoIdCsc,
                                       MensagemPonteiroNulo());
    if (emissao->csc == nullptr)
        return RecusarParametroServico(registro, ResultadoInterno::ParametroNulo, PosicaoCsc, MensagemPonteiroNulo());
    // The length of a secret is no secret.
    if (std::strlen(emissao->idCsc) < TamanhoMinimoIdCsc)
        return RecusarParametroServico(registro, ResultadoInterno::ParametroForaDaFaixa, PosicaoIdCsc,
                                       MensagemTamanhoMinimo(std::strlen(emissao->idCsc), TamanhoMinimoIdCsc));
    if (*emissao->csc == '\0')
        return RecusarParametroServico(registro, ResultadoInterno::ParametroForaDaFaixa, PosicaoCsc,
                                       MensagemCampoVazio());
    std::optional<Palvo::DocumentoFiscal::A2> pago = Palvo::DocumentoFiscal::A2();
    if (emissao->valorPago != nullptr && !(pago = LerValorPago(emissao->valorPago)))
        return RecusarParametroServico(registro, ResultadoInterno::ParametroForaDaFaixa, PosicaoValorPago,
                                       MensagemValorPago(emissao->valorPago));

    // The record wipes its copies of the two secrets when it ends.
    Palvo::NFCe::ParametrosEmissaoDANFE danfe;
    danfe.csc = emissao->csc;
    danfe.idCsc = emissao->idCsc;
    danfe.valorPago = *pago;
    danfe.situacao = (opcoesNFCe & OpcaoNFCe::Cancelada) != 0  ? Palvo::NFCe::Situacao::kCancelado
                     : (opcoesNFCe & OpcaoNFCe::SemItens) != 0 ? Palvo::NFCe::Situacao::kSemItens
                                                               : Palvo::NFCe::Situacao::kCompleto;
    danfe.opcaoExibicao = ((opcoesNFCe & OpcaoNFCe::ExibicaoUm) == 0 ? 1 : 0) +
                          ((opcoesNFCe & OpcaoNFCe::ExibicaoZero) == 0 ? 2 : 0);
    danfe.omitirConsumidor = (opcoesNFCe & OpcaoNFCe::OmitirConsumidor) != 0;

    const ParametrosNFCe& nfce = configuracao.nfce;
    if ((opcoesNFCe & OpcaoNFCe::SemCorte) != 0)
        parametros.opcoes |= Opcao::kSemCorte;
    if (nfce.forcarQuebraLinha)
        parametros.opcoes |= Opcao::kForcarQuebraLinha;
    if (nfce.truncarDescricao)
        parametros.opcoes |= Opcao::kTruncarDescricao;
    if (nfce.leiautePadrao)
        parametros.opcoes |= Opcao::kLeiautePadraoNFCe;
    if (nfce.infoDetalheVenda)
        parametros.opcoes |= Opcao::kInfoAdicionalItem | Opcao::kDetalheItem;

    Palvo::NFCe::DANFE impressao(parametros, danfe, protocolo, "");
    impressao.ImprimirXML(xml);
    return ResultadoInterno::Sucesso;
}

ResultadoInterno ContextoBiblioteca::ImprimirCFe(const char* xml, int tipo, ParametrosImpressao parametros)
{
    const ParametrosSAT& sat = configuracao.sat;
    if (sat.forcarQuebraLinha)
        parametros.opcoes |= Opcao::kForcarQuebraLinha;
    if (sat.truncarDescricao)
        parametros.opcoes |= Opcao::kTruncarDescricao;
    parametros.opcoes |= sat.infoDetalheVenda ? Opcao::kDetalheItem : Opcao::kSemObservacoesContribuinte;
    if (tipo == TipoXML::CFeCancelamento) {
        Palvo::CFe::ImpressaoCFeCanc impressao(parametros);
        impressao.ImprimirXML(xml);
    } else {
        Palvo::CFe::ImpressaoCFeSaida impressao(parametros);
        impressao.ImprimirXML(xml);
    }
    return ResultadoInterno::Sucesso;
}

}  // namespace PALVO_KORAX
