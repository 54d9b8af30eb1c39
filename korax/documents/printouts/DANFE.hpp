// Palvo::NFCe::DANFE: the auxiliary printout of an NFC-e, laid out from its
// XML: header, title (or contingency notice, or cancellation mark), item
// table, totals and payments, the access-key query line, the key, the QR
// code with the consumer and authorisation blocks beside or above it, and
// the contributor's information.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "korax/base/DataHora.hpp"
#include "korax/documents/layout/ImpressaoDocumento.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"
#include "korax/documents/printouts/QRCodeNFCe.hpp"
#include "korax/documents/xml/Document.hpp"

namespace Palvo::NFCe {

// What the caller of the NFC-e print export supplies for one DANFE. The
// security code (csc) and its identifier are the issuer's secrets: the code
// enters only the QR-code hash, and both are overwritten when the record is
// destroyed, so no copy of them outlives the print call.
struct ParametrosEmissaoDANFE {
    std::string csc;
    std::string idCsc;  // printed in the QR text as cIdToken
    int situacao = 0;   // Situacao below
    int opcaoExibicao = 0;  // 1 + the export's display option; read by no printout
    bool omitirConsumidor = false;
    DocumentoFiscal::A2 valorPago;  // for the change when the XML gives none

    ParametrosEmissaoDANFE() = default;
    ParametrosEmissaoDANFE(const ParametrosEmissaoDANFE&) = default;
    ParametrosEmissaoDANFE& operator=(const ParametrosEmissaoDANFE&) = default;
    ~ParametrosEmissaoDANFE();
};

namespace Situacao {
inline constexpr int kCompleto = 0;
inline constexpr int kSemItens = 1;   // no item table; count, totals and payments stay
inline constexpr int kCancelado = 2;  // "CANCELAMENTO" with the printing date and time
}  // namespace Situacao

class DANFE : public DocumentoFiscal::ImpressaoDocumento, public ParametrosEmissaoDANFE {
public:
    // The local date and time of the cancellation mark; tests set their own.
    using Relogio = std::function<Misc::DataHora()>;

    // Reads the file when a path is given (a failed totals check throws, and
    // a file not read whole throws ConteudoNaoImpresso).
    // The caller's protocol stands for the document's own whenever the
    // document read carries none.
    DANFE(const DocumentoFiscal::ParametrosImpressao& parametros,
          const ParametrosEmissaoDANFE& emissao,
          const DocumentoFiscal::ProtocoloAutorizacao& protocolo, const std::string& caminho);

    // Loads the file, checks its totals with option 0x400; true when read
    // whole.
    [[nodiscard]] bool LerArquivo(const std::string& caminho);
    // Reads the text, checks its totals with option 0x400 (std::runtime_error
    // on the first mismatch, before anything is printed), then prints; a
    // text not read whole throws ConteudoNaoImpresso first.
    void ImprimirXML(const std::string& xml);

    void Imprimir() override;
    void ImprimirEmitente(const DocumentoFiscal::Emitente& emitente) override;
    void ImprimirTotal() override;
    [[nodiscard]] DocumentoFiscal::A2 ValorItem(int posicao) override;
    [[nodiscard]] DocumentoFiscal::A2 ValorTotal() override;
    // "Valor total": the items' gross, the sum of their values as the item
    // table prints them (with their own discounts and charges when its
    // detail rows show those).
    [[nodiscard]] DocumentoFiscal::A2 ValorTotalItens() override;

    // The change and the amount of each payment line, in order, zero
    // amounts included (CalcularPagamentos, with the host's amount paid).
    // Throw ValorForaDoLimite when a sum cannot be held.
    [[nodiscard]] DocumentoFiscal::A2 ValorTroco();
    [[nodiscard]] std::vector<DocumentoFiscal::A2> ValoresPagamentos();
    // Whole units of items sold by the unit ("UN" in any case) with a whole
    // quantity; every other item counts 1.
    [[nodiscard]] int QuantidadeTotalItens();

    [[nodiscard]] std::string TextoQRCode();
    [[nodiscard]] QRCodePreparado PrepararQRCode();

    // Sections, in the order Imprimir calls them.
    void ImprimirTituloDANFE();
    void ImprimirContingencia();
    void ImprimirItensTotais();
    void ImprimirTotais();
    void ImprimirPagamentos();
    void ImprimirPagamento(int codigo, DocumentoFiscal::A2 valor);
    void ImprimirConsultaChave();
    void ImprimirConsumidorEAutorizacao();
    void ImprimirAutorizacao();
    void ImprimirAmbiente(int tpAmb);
    void ImprimirNumeroSerie();
    void ImprimirProtocolo();
    void ImprimirInformacoesComplementares();

    NotaFiscalEletronicaSaida documento;
    Relogio relogio = Misc::DataHora::Agora;

private:
    // A line between "Valor total" and "Valor a Pagar": a figure of the
    // document that its total adds or takes off, under its own name.
    struct Ajuste {
        std::string rotulo;  // Latin-1, followed by the currency symbol
        const char* sinal;   // "+" or "-"
        DocumentoFiscal::A2 valor;
    };
    // The lines that are not 0, in the order the total adds them: the
    // discounts (those on the subtotal and, unless the item table's detail
    // rows show them, the items' own), the other charges likewise, freight,
    // insurance, ICMS-ST, its poverty fund, import duty, IPI, returned IPI,
    // and the relieved ICMS where the total deducts it. They add up to the
    // amount to pay only where the document's own figures do.
    [[nodiscard]] std::vector<Ajuste> AjustesTotais();
    // The item table is printed with its detail rows (option 0x4000).
    [[nodiscard]] bool DetalhesNaTabela() const;

    // After every reading, before anything prints: the note's own protocol
    // must authorise it (VerificarAutorizacao); the caller's protocol when
    // the note has none; the totals check with option 0x400; the sums of
    // the payment and totals lines; a key of 47 characters and a QR code
    // that prints (ConteudoNaoImpresso otherwise).
    void ConcluirLeitura();
    // The symbol was made and fits the usable width.
    [[nodiscard]] bool QRCodeCabe(const QRCodePreparado& qr);
    // The QR code centred below the consumer and authorisation blocks, at
    // the left with the blocks beside it (page mode), or in a canvas with
    // the blocks beside it (Talma).
    void ImprimirQRCodeEBlocos(const QRCodePreparado& qr);

    DocumentoFiscal::ProtocoloAutorizacao protocoloChamador;
};

}  // namespace Palvo::NFCe
