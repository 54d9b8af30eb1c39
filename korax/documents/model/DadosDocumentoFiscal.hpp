// The header chain of fiscal documents: the part common to all documents,
// the electronic documents, and the CF-e and NFC-e branches. Where a field
// holds a CF-e tag and a differently named NFC-e tag it bears the CF-e name.
#pragma once

#include <array>
#include <string>

#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/model/ElementosDocumento.hpp"
#include "korax/documents/model/Participantes.hpp"

namespace Palvo::DocumentoFiscal {

struct DadosDocumentoFiscal {
    Emitente emit;
    Destinatario dest;
    std::string dEmi;  // date "YYYYMMDD"
    std::string hEmi;  // time "HHMMSS"
    A2 vCFe;           // CF-e total/vCFe, NFC-e total/ICMSTot/vNF
    std::string infCpl;  // the contributor's observations
};

struct DadosDocumentoFiscalEletronico : DadosDocumentoFiscal {
    static constexpr int MaximoObservacoesFisco = 10;

    Assinatura assinatura;
    std::string Id;  // "CFe" or "NFe" and the 44-digit access key
    std::string mod;
    std::string serie;  // NFC-e only
    std::string nCFe;   // CF-e nCFe, NFC-e nNF
    int tpAmb = 0;      // 2 is the test environment
    std::string assinaturaQRCODE;  // CF-e only
    std::string cNF;
    SuplementoQRCode suplemento;
    int cUF = 0;  // IBGE state code
    VersaoXML versaoXML;
    std::array<ObservacaoFisco, MaximoObservacoesFisco> obsFisco;
};

}  // namespace Palvo::DocumentoFiscal

namespace Palvo::CFe {

struct DadosCupomFiscalEletronico : DocumentoFiscal::DadosDocumentoFiscalEletronico {
    int versaoDadosEnt = 6;
    std::string versaoSB;
    int versao = 6;
    std::string CNPJ;  // the software house's CNPJ from "ide"
    std::string signAC;
    int numeroCaixa = 0;
    std::string nserieSAT;  // the SAT serial number
};

struct DadosCupomFiscalCancelamento {
    std::string chCanc;  // access key of the cancelled sale
    std::string dEmi;    // the cancelled sale's date
    std::string hEmi;    // and time
};

}  // namespace Palvo::CFe

namespace Palvo::NFCe {

struct DadosNotaFiscalEletronica : DocumentoFiscal::DadosDocumentoFiscalEletronico {
    DocumentoFiscal::ProtocoloAutorizacao protocolo;
    // The QR code's security code: copied in from the DANFE's emission
    // parameters; no reader fills it.
    std::string csc;
    std::string dhEmi;
    std::string dhSaiEnt;
};

}  // namespace Palvo::NFCe
