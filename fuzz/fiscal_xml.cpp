// The fiscal readers and the totals checks: the input is the XML text of a
// document, read as the printouts read it (CF-e sale, CF-e cancellation,
// NFC-e), then checked as the print option 0x400 checks it. Reading never
// fails on content but for an amount past what its type holds
// (ValorForaDoLimite) or whose text is no number (ValorInvalido) and for
// more items, payments or observations than the
// records hold (ConteudoNaoImpresso), and a failed check is a
// std::runtime_error; every such message ends in a line feed. The CF-e
// writers then write what was read, each document they write parses whole,
// and the sale they write is read again.
//
// The text is also printed, as the print service prints it with the totals
// check on, as a DANFE and as a CF-e sale extract on a recording driver: a
// printout either fails before anything is printed, with a message ending
// in a line feed, or ends with its one cut; and on the DANFE the amount to
// pay is the note's total, and the totals lines from "Valor total", each a
// figure of the note under its own name, add up to it wherever the note's
// own figures do.
#include <exception>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "fuzz/FuzzTarget.hpp"
#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/cfe/CupomCancelamento.hpp"
#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/model/ConteudoNaoImpresso.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"
#include "korax/documents/printouts/DANFE.hpp"
#include "korax/documents/printouts/ImpressaoCFeSaida.hpp"
#include "korax/documents/verificacao/VerificarCalculos.hpp"
#include "tests/korax/documents/Papel.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace {

using Palvo::DocumentoFiscal::DadosDocumentoFiscal;
using Palvo::DocumentoFiscal::DadosVenda;
using Palvo::DocumentoFiscal::ConteudoNaoImpresso;
using Palvo::DocumentoFiscal::ValorForaDoLimite;
using Palvo::DocumentoFiscal::ValorInvalido;

void MensagemTerminada(const std::exception& falha, const char* invariante) {
    const std::string mensagem = falha.what();
    fuzz::Require(!mensagem.empty() && mensagem.back() == '\n', invariante);
}

// Runs a reading: true when it read the document, false when an amount did
// not fit or was no number; any other end breaks the invariant.
template <class F>
bool Leu(F ler, const char* invariante) {
    try {
        fuzz::Require(ler(), invariante);
        return true;
    } catch (const ValorForaDoLimite& falha) {
        MensagemTerminada(falha, "an amount past its limit is told in a message ending in a line feed");
        return false;
    } catch (const ValorInvalido& falha) {
        MensagemTerminada(falha, "an amount that is no number is told in a message ending in a line feed");
        return false;
    } catch (const ConteudoNaoImpresso& falha) {
        MensagemTerminada(falha, "what the records cannot hold is told in a message ending in a line feed");
        return false;
    }
}

void Verificar(const XML::Document& documento, const DadosVenda& venda, const DadosDocumentoFiscal& cabecalho) {
    fuzz::Require(venda.quantidadeItens >= 0 && venda.quantidadeItens <= DadosVenda::MaximoItens,
                  "the item count stays within the list");
    try {
        Palvo::DocumentoFiscal::VerificarCalculosCFe(documento, venda, cabecalho);
    } catch (const std::runtime_error& falha) {
        MensagemTerminada(falha, "a failed check's message ends in a line feed");
    }
}

bool Impressao(const test_support::RecordingDriver::Call& c) {
    return c.depth == 0 && (c.name == "PrintTextStream" || c.name == "PrintFormatted" || c.name == "Cut" ||
                            c.name == "PrintRaster" || c.name == "FeedLines");
}

// "1.234,56", "+1,50", "-0,05" in cents, the last word of a line.
std::optional<long long> Valor(const std::string& linha) {
    std::istringstream in(linha);
    std::string p, palavra;
    while (in >> p) palavra = p;
    long long v = 0, sinal = 1;
    std::size_t i = 0;
    if (!palavra.empty() && (palavra[0] == '-' || palavra[0] == '+')) sinal = palavra[i++] == '-' ? -1 : 1;
    int decimais = -1;
    for (; i < palavra.size(); ++i) {
        const char c = palavra[i];
        if (c == '.' && decimais < 0) continue;
        if (c == ',' && decimais < 0) {
            decimais = 0;
            continue;
        }
        if (c < '0' || c > '9' || __builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, c - '0', &v))
            return std::nullopt;
        if (decimais >= 0) ++decimais;
    }
    if (decimais != 2) return std::nullopt;
    return sinal * v;
}

bool Comeca(const std::string& linha, const char* inicio) { return linha.rfind(inicio, 0) == 0; }

// The DANFE's totals lines: the block that ends in "Valor a Pagar" starts
// at "Valor total", each line of it adds its amount, and the sum is the
// amount to pay, which is the note's total. A document's own texts (its
// issuer's name, its observations) may look like such lines: one block on
// the paper must hold.
bool BlocoSoma(const std::vector<std::string>& papel, std::size_t pagar, long long vNF) {
    static const char* const kRotulos[] = {"Desconto R$",      "Acr\xE9scimo R$", "Frete R$",
                                           "Seguro R$",        "ICMS-ST R$",      "FCP-ST R$",
                                           "Imposto de importa\xE7\xE3o R$", "IPI R$", "IPI devolvido R$",
                                           "ICMS desonerado R$"};
    const std::optional<long long> total = Valor(papel[pagar]);
    if (!total || *total != vNF) return false;
    const auto rotulo = [](const std::string& linha) {
        for (const char* r : kRotulos)
            if (Comeca(linha, r)) return true;
        return false;
    };
    std::size_t i = pagar;
    while (i > 0 && (papel[i - 1].empty() || rotulo(papel[i - 1]))) --i;
    if (i == 0 || !Comeca(papel[i - 1], "Valor total R$")) return i == pagar;
    long long soma = 0;
    for (std::size_t j = i - 1; j < pagar; ++j) {
        const std::optional<long long> v = Valor(papel[j]);
        if (papel[j].empty()) continue;
        if (!v || __builtin_add_overflow(soma, *v, &soma)) return false;
    }
    return soma == *total;
}

// Whether the note's own figures take its items to its total: the items'
// gross, their discounts and surcharges and the subtotal's, freight,
// insurance and the other charges, less the relieved ICMS or not.
bool FigurasSomam(const Palvo::NFCe::NotaFiscalEletronicaSaida& n) {
    __int128 soma = 0;
    for (int i = 0; i < n.quantidadeItens; ++i) {
        const auto& item = n.itens.Consultar(i);
        soma += n.valoresItens[static_cast<std::size_t>(i)].valor;
        soma += item.vOutro.valor;
        soma -= item.vDesc.valor;
    }
    const auto& t = n.ICMSTot;
    soma += n.vAcresSubtot.valor - n.vDescSubtot.valor;
    soma += n.Frete().valor;
    soma += n.Seguro().valor;
    soma += static_cast<__int128>(t.vST.valor) + t.vFCPST.valor + t.vII.valor + t.vIPI.valor + t.vIPIDevol.valor;
    return soma == n.vCFe.valor || (t.vICMSDeson.valor != 0 && soma - t.vICMSDeson.valor == n.vCFe.valor);
}

void TotaisSomam(const std::vector<std::string>& papel, const Palvo::DocumentoFiscal::A2& vNF, bool somam) {
    bool soma = false, pagar = false;
    for (std::size_t i = 0; i < papel.size() && !soma; ++i)
        if (Comeca(papel[i], "Valor a Pagar R$")) {
            soma = BlocoSoma(papel, i, vNF.valor);
            pagar = pagar || Valor(papel[i]) == vNF.valor;
        }
    fuzz::Require(pagar, "the DANFE's amount to pay is the note's total");
    if (somam) fuzz::Require(soma, "the DANFE's totals lines add up to its amount to pay where the note's figures do");
}

// Prints the text through the printout, with the totals check on.
template <class F>
void Imprimir(F imprimir, bool danfe) {
    test_support::RecordingDriver d;
    const Palvo::DocumentoFiscal::ParametrosImpressao parametros(
        Palvo::DocumentoFiscal::ParametrosCabecalho("", 24, 128, 0), "R$",
        Palvo::DocumentoFiscal::Opcao::kVerificarCalculos | Palvo::DocumentoFiscal::Opcao::kLeiautePadraoNFCe, 1, 1,
        80, 0, 0, 0, &d);
    std::optional<std::pair<Palvo::DocumentoFiscal::A2, bool>> total;
    try {
        total = imprimir(parametros);
    } catch (const std::runtime_error& falha) {
        MensagemTerminada(falha, "a failed printout's message ends in a line feed");
        for (const auto& c : d.Calls()) fuzz::Require(!Impressao(c), "a failed printout printed nothing");
        return;
    }
    const test_support::RecordingDriver::Call* ultima = nullptr;
    for (const auto& c : d.Calls())
        if (Impressao(c)) ultima = &c;
    fuzz::Require(ultima != nullptr && ultima->name == "Cut" && d.Count("Cut") == 1,
                  "a printout ends with its one cut");
    if (danfe) TotaisSomam(test_support::Imprimido(d, 12).Linhas(), total->first, total->second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);

    XML::Document documento;
    Palvo::CFe::CupomFiscalEletronico cupom;
    // A text parsed in part is not read: the printouts refuse it whole.
    const bool inteiro = XML::Document().LoadText(texto, Misc::Utf8ParaLatin1);
    bool venda = Leu([&] { return cupom.CarregarTexto(texto, &documento) == inteiro; },
                     "reading a CF-e sale is true exactly when its text parses whole");
    if (venda && !inteiro) venda = Leu([&] { return cupom.Ler(documento); }, "reading a CF-e sale returns true");
    if (venda) Verificar(documento, cupom, cupom.Cabecalho());

    Palvo::CFe::CupomCancelamento cancelamento;
    Leu([&] { return cancelamento.Ler(documento); }, "reading a CF-e cancellation returns true");

    Palvo::NFCe::NotaFiscalEletronicaSaida nota;
    if (Leu([&] { return nota.Ler(documento); }, "reading an NFC-e returns true"))
        Verificar(documento, nota, nota.Cabecalho());

    Imprimir(
        [&](const Palvo::DocumentoFiscal::ParametrosImpressao& p) {
            Palvo::NFCe::ParametrosEmissaoDANFE emissao;
            emissao.csc = "CSC";
            emissao.idCsc = "000001";
            emissao.valorPago = Palvo::DocumentoFiscal::A2("100.00");
            Palvo::NFCe::DANFE danfe(p, emissao, {}, "");
            danfe.relogio = [] { return Misc::DataHora{2026, 12, 17, 9, 5, 7}; };
            danfe.ImprimirXML(texto);
            return std::make_pair(danfe.documento.vCFe, FigurasSomam(danfe.documento));
        },
        true);
    Imprimir(
        [&](const Palvo::DocumentoFiscal::ParametrosImpressao& p) {
            Palvo::CFe::ImpressaoCFeSaida extrato(p);
            extrato.ImprimirXML(texto);
            return std::make_pair(extrato.documento.vCFe, false);
        },
        false);

    const std::string dados = cupom.GerarXML();
    XML::Document escrito;
    fuzz::Require(escrito.LoadText(dados, Misc::Utf8ParaLatin1), "the written sale data parses whole");
    Palvo::CFe::CupomFiscalEletronico relido;
    Leu([&] { return relido.CarregarTexto(dados); }, "the written sale data reads back");
    fuzz::Require(escrito.LoadText(cancelamento.GerarXML(), Misc::Utf8ParaLatin1),
                  "the written cancellation request parses whole");
    return 0;
}
