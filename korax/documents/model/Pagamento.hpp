// One means of payment of a sale.
#pragma once

#include "korax/documents/amounts/Acumulador.hpp"

namespace Palvo::DocumentoFiscal {

struct Pagamento {
    int cMP = 0;  // payment code: CF-e cMP, NFC-e tPag
    A2 vMP;       // amount: CF-e vMP, NFC-e vPag
    int cAdmC = 0;  // card administrator, CF-e only
};

}  // namespace Palvo::DocumentoFiscal
