#include "korax/documents/model/DadosItem.hpp"

#include <limits>

#include "korax/base/PotenciaDez.hpp"

namespace Palvo::DocumentoFiscal {

A2 DadosItem::ValorProduto() const {
    // The product of two amounts of a document can pass 64 bits while the
    // value it gives still fits: it is taken in 128 bits. Its quotient by
    // 10^5 is split into an even part, which the rounding cannot change, and
    // a rest of at most two units, which DividirPotenciaDez rounds under the
    // item's rule as it rounds any 64-bit value.
    constexpr int expoente = A4::decimais + A3::decimais - A2::decimais;
    constexpr __int128 divisor = 100000;
    static_assert(expoente == 5);
    const __int128 produto = static_cast<__int128>(qCom.valor) * vUnCom.valor;
    const __int128 quociente = produto / divisor;
    const __int128 paridade = quociente % 2;
    const __int128 par = quociente - paridade;
    const auto resto = static_cast<std::int64_t>(paridade * divisor + produto % divisor);
    const __int128 valor = par + Misc::DividirPotenciaDez(expoente, indRegra, resto);
    if (valor > std::numeric_limits<std::int64_t>::max() || valor < std::numeric_limits<std::int64_t>::min())
        throw ValorForaDoLimite("O valor do produto (" + qCom.Texto() + " x " + vUnCom.Texto() +
                                ") excede o limite suportado.\n");
    return A2::Bruto(static_cast<std::int64_t>(valor));
}

A2 DadosItem::ValorSemRateio() const { return ValorProduto().SomaVerificada(vOutro).SubtracaoVerificada(vDesc); }

A2 DadosItem::ValorLiquido() const {
    return ValorSemRateio().SomaVerificada(vRatAcr).SubtracaoVerificada(vRatDesc);
}

}  // namespace Palvo::DocumentoFiscal
