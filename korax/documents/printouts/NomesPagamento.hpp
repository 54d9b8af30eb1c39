// The printed names of the means of payment (Latin-1), by payment code.
#pragma once

namespace Palvo::DocumentoFiscal {

struct NomePagamento {
    int codigo;
    const char* nome;
};

inline constexpr NomePagamento kNomesPagamento[] = {
    {1, "Dinheiro"},
    {2, "Cheque"},
    {3, "Cart\xE3o Cr\xE9" "dito"},
    {4, "Cart\xE3o D\xE9" "bito"},
    {5, "Cr\xE9" "dito Loja"},
    {10, "Vale Alimenta\xE7\xE3o"},
    {11, "Vale Refei\xE7\xE3o"},
    {12, "Vale Presente"},
    {13, "Vale Combust\xEDvel"},
    {99, "Outros"},
};

// The name of a code; empty for a code not in the table.
constexpr const char* NomeDoPagamento(int codigo) {
    for (const NomePagamento& p : kNomesPagamento)
        if (p.codigo == codigo) return p.nome;
    return "";
}

}  // namespace Palvo::DocumentoFiscal
