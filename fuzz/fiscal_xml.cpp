// The fiscal readers and the totals checks: the input is the XML text of a
// document, read as the printouts read it (CF-e sale, CF-e cancellation,
// NFC-e), then checked as the print option 0x400 checks it. Reading never
// fails on content but for an amount past what its type holds
// (ValorForaDoLimite), at most 1000 items are read, and a failed check is a
// std::runtime_error; every such message ends in a line feed. The CF-e
// writers then write what was read, each document they write parses whole,
// and the sale they write is read again.
#include <exception>
#include <stdexcept>
#include <string>

#include "fuzz/FuzzTarget.hpp"
#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/cfe/CupomCancelamento.hpp"
#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"
#include "korax/documents/verificacao/VerificarCalculos.hpp"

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

    const std::string dados = cupom.GerarXML();
    XML::Document escrito;
    fuzz::Require(escrito.LoadText(dados, Misc::Utf8ParaLatin1), "the written sale data parses whole");
    Palvo::CFe::CupomFiscalEletronico relido;
    Leu([&] { return relido.CarregarTexto(dados); }, "the written sale data reads back");
    fuzz::Require(escrito.LoadText(cancelamento.GerarXML(), Misc::Utf8ParaLatin1),
                  "the written cancellation request parses whole");
    return 0;
}
