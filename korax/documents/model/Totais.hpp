// The tax totals of an electronic document.
#pragma once

#include "korax/documents/amounts/Acumulador.hpp"

namespace Palvo::DocumentoFiscal {

struct TotalICMS {
    A2 vICMS;
    A2 vProd;
    A2 vDesc;
    A2 vPIS;
    A2 vCOFINS;
    A2 vPISST;
    A2 vCOFINSST;
    A2 vOutro;
    // What the NFC-e's total adds to the items' gross besides discounts and
    // other charges (freight, insurance, ICMS-ST and its poverty fund,
    // import duty, IPI and returned IPI), and the relieved ICMS that it may
    // take off.
    A2 vFrete;
    A2 vSeg;
    A2 vST;
    A2 vFCPST;
    A2 vII;
    A2 vIPI;
    A2 vIPIDevol;
    A2 vICMSDeson;
};

struct TotalISSQN {
    A2 vBC;
    A2 vISS;
    A2 vPIS;
    A2 vCOFINS;
    A2 vPISST;
    A2 vCOFINSST;
};

}  // namespace Palvo::DocumentoFiscal
