// The taxes of one item: its "imposto" group and three fiscal codes of
// "prod". A new record is all zero but for the defaults below.
#pragma once

#include <string>

#include "korax/documents/amounts/Acumulador.hpp"

namespace Palvo::DocumentoFiscal {

struct GrupoICMS {
    char Orig = '\0';  // first character of the XML text
    int CST = -1;      // the CST, or the CSOSN of ICMSSN102 and ICMSSN900
    I2 pICMS;
    A2 vICMS;
};

// The same record serves PIS, COFINS, PISST and COFINSST.
struct GrupoPIS {
    int CST = -1;
    A2 vBC;
    A4 aliquota;  // pPIS or pCOFINS
    A4 qBCProd;
    A4 vAliqProd;
    A2 valor;  // vPIS or vCOFINS
};

struct GrupoISSQN {
    A2 vDeducISSQN;
    A2 vBC;
    I2 vAliq;
    A2 vISSQN;
    std::string cMunFG;
    std::string cListServ;
    std::string cServTribMun;
    int cNatOp = 0;
    int indIncFisc = 0;  // the first character given
};

struct ImpostosItem {
    std::string CEST;
    std::string NCM;
    std::string CFOP;
    GrupoICMS ICMS;
    GrupoPIS PIS;
    GrupoPIS COFINS;
    GrupoISSQN ISSQN;
    GrupoPIS PISST;
    GrupoPIS COFINSST;
    A2 vItem12741;  // the item's approximate taxes
};

}  // namespace Palvo::DocumentoFiscal
