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
