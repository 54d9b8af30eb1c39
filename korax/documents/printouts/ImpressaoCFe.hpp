// Palvo::CFe::ImpressaoCFe: the sections that the CF-e SAT sale and
// cancellation extracts share (title, test mark, consumer lines, the tax
// authority's observations, SAT number, date and time, access key, QR code,
// query-app notice), over the header of the document its derived class
// embeds.
#pragma once

#include <string>

#include "korax/documents/layout/ImpressaoDocumento.hpp"
#include "korax/documents/model/DadosDocumentoFiscal.hpp"

namespace Palvo::CFe {

class ImpressaoCFe : public DocumentoFiscal::ImpressaoDocumento {
public:
    // The derived class points the header at its document once that
    // document is built (UsarCabecalho).
    ImpressaoCFe(const DocumentoFiscal::ModeloDocumento& modelo,
                 const DocumentoFiscal::ParametrosImpressao& parametros)
        : ImpressaoDocumento(modelo, parametros) {}

    [[nodiscard]] virtual std::string TextoQRCode();
    [[nodiscard]] virtual std::string DocumentoConsumidor();
    [[nodiscard]] virtual bool AmbienteTeste();
    [[nodiscard]] virtual std::string NumeroExtrato();

    // The key without its "CFe": in groups of four, then as a bar code. A
    // key of any length but 47 throws ConteudoNaoImpresso.
    void ImprimirChaveAcesso(const std::string& chave) override;
    // Makes sure, before anything prints, that the extract can print a key
    // and the QR code that goes with it: a key of "CFe" and 44 characters
    // whose bar code fits the paper, and a text the QR encoder takes, whose
    // every module keeps a dot at the symbol's size. ConteudoNaoImpresso
    // otherwise.
    void VerificarChaveEQRCode(const std::string& chave, const std::string& textoQRCode);

    void ImprimirTituloExtrato();
    void ImprimirTeste();
    void ImprimirConsumidorCFe(const DocumentoFiscal::Destinatario& consumidor);
    void ImprimirObservacoesFisco();
    void ImprimirNumeroSerieSAT();
    void ImprimirDataHora(const std::string& data, const std::string& hora);
    void ImprimirQRCode(const std::string& texto);
    void ImprimirTextoConsulta();

protected:
    [[nodiscard]] const DadosCupomFiscalEletronico& Cabecalho() const { return *cabecalhoCFe; }
    void UsarCabecalho(const DadosCupomFiscalEletronico& cabecalho) { cabecalhoCFe = &cabecalho; }
    // The text after the first three characters; empty for a shorter text.
    [[nodiscard]] static std::string SemPrefixo(const std::string& chave);
    // A key too short to hold even its prefix: the document has none, and
    // its QR text is empty.
    [[nodiscard]] static bool SemChave(const std::string& chave);
    // The QR raster of the text at the extract's size: 40 mm, or the
    // printable width when that is less; empty when the encoder refuses
    // the text or the size would lose modules.
    [[nodiscard]] Printer::RasterImage RasterQRCode(const std::string& texto);

private:
    const DadosCupomFiscalEletronico* cabecalhoCFe = &semCabecalho;
    DadosCupomFiscalEletronico semCabecalho;
};

}  // namespace Palvo::CFe
