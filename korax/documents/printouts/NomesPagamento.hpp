// The printed names of the means of payment (Latin-1), by payment code:
// the public codes of the tax authorities' layouts.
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
    {15, "Boleto Banc\xE1rio"},
    {16, "Dep\xF3sito Banc\xE1rio"},
    {17, "Pagamento Instant\xE2neo (PIX)"},
    {18, "Transfer\xEAncia banc\xE1ria, Carteira Digital"},
    {19, "Programa de fidelidade, Cashback, Cr\xE9" "dito Virtual"},
    {90, "Sem pagamento"},
    {99, "Outros"},
};

// The name printed for a code that is not in the table.
inline constexpr const char* kNomePagamentoDesconhecido = "Outros";

// The name of a code: the payment is never printed without one.
[[nodiscard]] constexpr const char* NomeDoPagamento(int codigo) {
    for (const NomePagamento& p : kNomesPagamento)
        if (p.codigo == codigo) return p.nome;
    return kNomePagamentoDesconhecido;
}

}  // namespace Palvo::DocumentoFiscal
