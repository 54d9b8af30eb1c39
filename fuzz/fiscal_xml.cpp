// The fiscal readers and the totals checks: the input is the XML text of a
// document, read as the printouts read it (CF-e sale, CF-e cancellation,
// NFC-e), then checked as the print option 0x400 checks it. Reading never
// fails on content, at most 1000 items are read, and a failed check is a
// std::runtime_error whose message ends in a line feed. The CF-e writers
// then write what was read, and the sale they write is read again.
#include <stdexcept>
#include <string>

#include "fuzz/FuzzTarget.hpp"
#include "korax/documents/cfe/CupomCancelamento.hpp"
#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"
#include "korax/documents/verificacao/VerificarCalculos.hpp"

namespace {

using Palvo::DocumentoFiscal::DadosDocumentoFiscal;
using Palvo::DocumentoFiscal::DadosVenda;

void Verificar(const XML::Document& documento, const DadosVenda& venda, const DadosDocumentoFiscal& cabecalho) {
    fuzz::Require(venda.quantidadeItens >= 0 && venda.quantidadeItens <= DadosVenda::MaximoItens,
                  "the item count stays within the list");
    try {
        Palvo::DocumentoFiscal::VerificarCalculosCFe(documento, venda, cabecalho);
    } catch (const std::runtime_error& falha) {
        const std::string mensagem = falha.what();
        fuzz::Require(!mensagem.empty() && mensagem.back() == '\n', "a failed check's message ends in a line feed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);

    XML::Document documento;
    Palvo::CFe::CupomFiscalEletronico cupom;
    fuzz::Require(cupom.CarregarTexto(texto, &documento), "reading a CF-e sale returns true");
    Verificar(documento, cupom, cupom.Cabecalho());

    Palvo::CFe::CupomCancelamento cancelamento;
    fuzz::Require(cancelamento.Ler(documento), "reading a CF-e cancellation returns true");

    Palvo::NFCe::NotaFiscalEletronicaSaida nota;
    fuzz::Require(nota.Ler(documento), "reading an NFC-e returns true");
    Verificar(documento, nota, nota.Cabecalho());

    Palvo::CFe::CupomFiscalEletronico relido;
    fuzz::Require(relido.CarregarTexto(cupom.GerarXML()), "the written sale data reads back");
    (void)cancelamento.GerarXML();
    return 0;
}
