// The fiscal readers and the totals checks: the input is the XML text of a
// document, read as the printouts read it (CF-e sale, CF-e cancellation,
// NFC-e), then checked as the print option 0x400 checks it. Reading never
// fails on content but for an amount past what its type holds
// (ValorForaDoLimite), at most 1000 items are read, and a failed check is a
// std::runtime_error; every such message ends in a line feed. The CF-e
// writers then write what was read, each document they write parses whole,
// and the sale they write is read again.
//
// The text is also printed, as the print service prints it with the totals
// check on, as a DANFE and as a CF-e sale extract on a recording driver: a
// printout either fails before anything is printed, with a message ending
// in a line feed, or ends with its one cut; and on the DANFE the totals
// lines from "Valor total" add up to "Valor a Pagar", which is the note's
// total.
#include <exception>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fuzz/FuzzTarget.hpp"
#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/cfe/CupomCancelamento.hpp"
#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"
#include "korax/documents/printouts/DANFE.hpp"
#include "korax/documents/printouts/ImpressaoCFeSaida.hpp"
#include "korax/documents/verificacao/VerificarCalculos.hpp"
#include "tests/korax/documents/Papel.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace {

using Palvo::DocumentoFiscal::DadosDocumentoFiscal;
using Palvo::DocumentoFiscal::DadosVenda;
using Palvo::DocumentoFiscal::ValorForaDoLimite;

void MensagemTerminada(const std::exception& falha, const char* invariante) {
    const std::string mensagem = falha.what();
    fuzz::Require(!mensagem.empty() && mensagem.back() == '\n', invariante);
}

// Runs a reading: true when it read the document, false when an amount did
// not fit; any other end breaks the invariant.
template <class F>
bool Leu(F ler, const char* invariante) {
    try {
        fuzz::Require(ler(), invariante);
        return true;
    } catch (const ValorForaDoLimite& falha) {
        MensagemTerminada(falha, "an amount past its limit is told in a message ending in a line feed");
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
    const std::optional<long long> total = Valor(papel[pagar]);
    if (!total || *total != vNF) return false;
    std::size_t i = pagar;
    while (i > 0 && (papel[i - 1].empty() || Comeca(papel[i - 1], "Desconto R$") ||
                     Comeca(papel[i - 1], "Acr\xE9scimo R$") || Comeca(papel[i - 1], "Frete R$") ||
                     Comeca(papel[i - 1], "Seguro R$") || Comeca(papel[i - 1], "ICMS-ST R$")))
        --i;
    if (i == 0 || !Comeca(papel[i - 1], "Valor total R$")) return i == pagar;
    long long soma = 0;
    for (std::size_t j = i - 1; j < pagar; ++j) {
        const std::optional<long long> v = Valor(papel[j]);
        if (papel[j].empty()) continue;
        if (!v || __builtin_add_overflow(soma, *v, &soma)) return false;
    }
    return soma == *total;
}

void TotaisSomam(const std::vector<std::string>& papel, const Palvo::DocumentoFiscal::A2& vNF) {
    bool soma = false;
    for (std::size_t i = 0; i < papel.size() && !soma; ++i)
        if (Comeca(papel[i], "Valor a Pagar R$")) soma = BlocoSoma(papel, i, vNF.valor);
    fuzz::Require(soma, "the DANFE's totals lines add up to its amount to pay, the note's total");
}

// Prints the text through the printout, with the totals check on.
template <class F>
void Imprimir(F imprimir, bool danfe) {
    test_support::RecordingDriver d;
    const Palvo::DocumentoFiscal::ParametrosImpressao parametros(
        Palvo::DocumentoFiscal::ParametrosCabecalho("", 24, 128, 0), "R$",
        Palvo::DocumentoFiscal::Opcao::kVerificarCalculos | Palvo::DocumentoFiscal::Opcao::kLeiautePadraoNFCe, 1, 1,
        80, 0, 0, 0, &d);
    std::optional<Palvo::DocumentoFiscal::A2> total;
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
    if (danfe) TotaisSomam(test_support::Imprimido(d, 12).Linhas(), *total);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);

    XML::Document documento;
    Palvo::CFe::CupomFiscalEletronico cupom;
    const bool venda = Leu([&] { return cupom.CarregarTexto(texto, &documento); }, "reading a CF-e sale returns true");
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
            return danfe.documento.vCFe;
        },
        true);
    Imprimir(
        [&](const Palvo::DocumentoFiscal::ParametrosImpressao& p) {
            Palvo::CFe::ImpressaoCFeSaida extrato(p);
            extrato.ImprimirXML(texto);
            return extrato.documento.vCFe;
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
