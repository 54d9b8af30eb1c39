// The parties of a fiscal document: the issuer, the consumer and their
// addresses. Texts are Latin-1; a text the document does not give stays
// empty, an integer at its default.
#pragma once

#include <string>

namespace Palvo::DocumentoFiscal {

struct Endereco {
    std::string xLgr;     // street
    std::string nro;      // number
    std::string xCpl;     // complement
    std::string xBairro;  // district
    std::string xMun;     // municipality
    std::string UF;       // state abbreviation
    std::string CEP;      // postal code
};

// XML "emit".
struct Emitente {
    std::string xNome;
    std::string xFant;
    std::string CNPJ;
    std::string IE;
    std::string IM;
    Endereco enderEmit;
    int cRegTrib = 0;
    int cRegTribISSQN = 0;
    int indRatISSQN = 0;  // the character 'S' or 'N'; 0 when not given
};

// XML "dest"; endereco is the CF-e's delivery address "entrega" or the
// NFC-e's "dest/enderDest".
struct Destinatario {
    std::string xNome;
    std::string CPF;
    std::string CNPJ;
    Endereco endereco;
    std::string idEstrangeiro;  // a foreign consumer's document (NFC-e)
};

}  // namespace Palvo::DocumentoFiscal
