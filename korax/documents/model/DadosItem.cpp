#include "korax/documents/model/DadosItem.hpp"

#include "korax/base/PotenciaDez.hpp"

namespace Palvo::DocumentoFiscal {

A2 DadosItem::ValorProduto() const {
    // The product wraps modulo 2^64 rather than overflow on absurd input.
    const auto produto = static_cast<std::int64_t>(static_cast<std::uint64_t>(qCom.valor) *
                                                   static_cast<std::uint64_t>(vUnCom.valor));
    constexpr int decimaisProduto = A4::decimais + A3::decimais;
    return A2::Bruto(Misc::DividirPotenciaDez(decimaisProduto - A2::decimais, indRegra, produto));
}

}  // namespace Palvo::DocumentoFiscal
