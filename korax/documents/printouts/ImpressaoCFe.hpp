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

    virtual std::string TextoQRCode();
    virtual std::string DocumentoConsumidor();
    virtual bool AmbienteTeste();
    virtual std::string NumeroExtrato();

    // Only a key of 47 characters ("CFe" and 44 digits) is printed: in
    // groups of four, then as a bar code.
    void ImprimirChaveAcesso(const std::string& chave) override;

    void ImprimirTituloExtrato();
    void ImprimirTeste();
    void ImprimirConsumidorCFe(const DocumentoFiscal::Destinatario& consumidor);
    void ImprimirObservacoesFisco();
    void ImprimirNumeroSerieSAT();
    void ImprimirDataHora(const std::string& data, const std::string& hora);
    void ImprimirQRCode(const std::string& texto);
    void ImprimirTextoConsulta();

protected:
    const DadosCupomFiscalEletronico& Cabecalho() const { return *cabecalhoCFe; }
    void UsarCabecalho(const DadosCupomFiscalEletronico& cabecalho) { cabecalhoCFe = &cabecalho; }
    // The text after the first three characters; empty for a shorter text.
    static std::string SemPrefixo(const std::string& chave);
    // A key too short to hold even its prefix: the document has none, and
    // its QR text is empty (no symbol is printed).
    static bool SemChave(const std::string& chave);

private:
    const DadosCupomFiscalEletronico* cabecalhoCFe = &semCabecalho;
    DadosCupomFiscalEletronico semCabecalho;
};

}  // namespace Palvo::CFe
