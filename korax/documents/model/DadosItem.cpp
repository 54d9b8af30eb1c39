#include "korax/documents/model/DadosItem.hpp"

#include <limits>

#include "korax/base/PotenciaDez.hpp"

namespace Palvo::DocumentoFiscal {

A2 DadosItem::ValorProduto() const {
    // The product of a quantity (4 decimals) and a whole price (10) is
    // taken in 128 bits, checked: a quantity and a price of a document can
    // pass 64 bits together while the value they give still fits. Its
    // quotient by 10^12 is split into an even part, which the rounding
    // cannot change, and a rest of at most two units, which
    // DividirPotenciaDez rounds under the item's rule as it rounds any
    // 64-bit value.
    constexpr int expoente = A4::decimais + DecimaisPreco - A2::decimais;
    static_assert(expoente == 12);
    constexpr __int128 divisor = 1000000000000;
    constexpr __int128 escalaResto = 10000000;  // 10^(DecimaisPreco - A3::decimais)
    const __int128 preco = static_cast<__int128>(vUnCom.valor) * escalaResto + vUnComResto;
    __int128 produto = 0;
    bool excede = __builtin_mul_overflow(static_cast<__int128>(qCom.valor), preco, &produto);
    __int128 valor = 0;
    if (!excede) {
        const __int128 quociente = produto / divisor;
        const __int128 paridade = quociente % 2;
        const __int128 par = quociente - paridade;
        const auto resto = static_cast<std::int64_t>(paridade * divisor + produto % divisor);
        valor = par + Misc::DividirPotenciaDez(expoente, indRegra, resto);
        excede = valor > std::numeric_limits<std::int64_t>::max() ||
                 valor < std::numeric_limits<std::int64_t>::min();
    }
    if (excede)
        throw ValorForaDoLimite("O valor do produto (" + qCom.Texto() + " x " + vUnCom.Texto() +
                                ") excede o limite suportado.\n");
    return A2::Bruto(static_cast<std::int64_t>(valor));
}

A2 DadosItem::ValorSemRateio(const A2& valor) const {
    return valor.SomaVerificada(vOutro).SubtracaoVerificada(vDesc);
}

A2 DadosItem::ValorLiquido(const A2& valor) const {
    return ValorSemRateio(valor).SomaVerificada(vRatAcr).SubtracaoVerificada(vRatDesc);
}

A2 DadosItem::ValorSemRateio() const { return ValorSemRateio(ValorProduto()); }

A2 DadosItem::ValorLiquido() const { return ValorLiquido(ValorProduto()); }

}  // namespace Palvo::DocumentoFiscal
