// Fixed-point amounts: an integer scaled by 10^N. Every amount, price,
// quantity and rate of a fiscal document is one; no floating point is used
// in fiscal arithmetic.
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "korax/base/NumeroBrasileiro.hpp"

namespace Palvo::DocumentoFiscal {

// An amount that its type cannot hold: read from a document, or the result
// of a checked operation. Its message is a Latin-1 text ending in a line
// feed, as a failed totals check's is, and the print service reports it the
// same way: nothing printed, the text on the standard output.
class ValorForaDoLimite : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

// An amount whose text in a document is no decimal number (a sign, a
// comma, letters, an exponent): read by the amount rule it would print as
// the value of its leading part, a figure the document does not hold. Its
// message and its reporting are those of ValorForaDoLimite.
class ValorInvalido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T, int N>
class Acumulador final {
    static_assert(std::is_integral_v<T> && std::is_signed_v<T>);
    static_assert(N >= 1 && N <= 9);
    using U = std::make_unsigned_t<T>;

public:
    using Inteiro = T;
    static constexpr int decimais = N;
    static constexpr U escala = [] {
        U d = 1;
        for (int i = 0; i < N; ++i) d *= 10;
        return d;
    }();

    // The amount times 10^N.
    T valor = 0;

    constexpr Acumulador() = default;

    // Reads a decimal text: digits with at most one point. The scan stops at
    // any other character (a sign, a blank, a comma, a second point) and
    // after the N-th decimal, so extra decimals are cut, never rounded, and
    // a malformed text gives the value of its leading well-formed part.
    explicit constexpr Acumulador(std::string_view texto) : valor(Ler(texto)) {}

    [[nodiscard]] static constexpr Acumulador Bruto(T v) {
        Acumulador a;
        a.valor = v;
        return a;
    }

    // The reading rule, wrapping modulo 2^bits where the value is too large.
    [[nodiscard]] static constexpr T Ler(std::string_view texto) { return static_cast<T>(Digitos(texto).valor); }

    // The reading rule, with nothing when T cannot hold the value read.
    [[nodiscard]] static constexpr std::optional<Acumulador> LerSeCouber(std::string_view texto) {
        const Lido lida = Digitos(texto);
        if (lida.excedeu || lida.valor > static_cast<U>(std::numeric_limits<T>::max())) return std::nullopt;
        return Bruto(static_cast<T>(lida.valor));
    }

    // The decimal text: an optional "-", the integer part, a point and
    // exactly N decimals ("%lld.%0*lld" of the magnitude).
    [[nodiscard]] virtual std::string Texto() const {
        const U magnitude = valor < 0 ? static_cast<U>(U{0} - static_cast<U>(valor))
                                      : static_cast<U>(valor);
        char buffer[32];
        const int n = std::snprintf(buffer, sizeof buffer, "%s%llu.%0*llu", valor < 0 ? "-" : "",
                                    static_cast<unsigned long long>(magnitude / escala), N,
                                    static_cast<unsigned long long>(magnitude % escala));
        return std::string(buffer, static_cast<std::size_t>(n));
    }

    // The Brazilian form for receipts: 123456 at two decimals is 1.234,56.
    [[nodiscard]] std::string TextoMonetario() const { return Misc::FormatarNumeroBrasileiro(Texto(), 2); }

    [[nodiscard]] constexpr bool EhZero() const { return valor == 0; }

    // Checked arithmetic for sums that come from outside: the exact result,
    // or ValorForaDoLimite when T cannot hold it.
    [[nodiscard]] Acumulador SomaVerificada(const Acumulador& o) const {
        T r;
        if (__builtin_add_overflow(valor, o.valor, &r)) ExcedeLimite(" + ", o);
        return Bruto(r);
    }
    [[nodiscard]] Acumulador SubtracaoVerificada(const Acumulador& o) const {
        T r;
        if (__builtin_sub_overflow(valor, o.valor, &r)) ExcedeLimite(" - ", o);
        return Bruto(r);
    }

    // Plain arithmetic: wraps modulo 2^bits instead of overflowing.
    constexpr Acumulador& operator+=(const Acumulador& o) {
        valor = static_cast<T>(static_cast<U>(valor) + static_cast<U>(o.valor));
        return *this;
    }
    constexpr Acumulador& operator-=(const Acumulador& o) {
        valor = static_cast<T>(static_cast<U>(valor) - static_cast<U>(o.valor));
        return *this;
    }
    [[nodiscard]] friend constexpr Acumulador operator+(Acumulador a, const Acumulador& b) { return a += b; }
    [[nodiscard]] friend constexpr Acumulador operator-(Acumulador a, const Acumulador& b) { return a -= b; }
    [[nodiscard]] friend constexpr bool operator==(const Acumulador& a, const Acumulador& b) {
        return a.valor == b.valor;
    }

private:
    struct Lido {
        U valor = 0;
        bool excedeu = false;  // past what U holds
    };

    [[nodiscard]] static constexpr Lido Digitos(std::string_view texto) {
        Lido r;
        int decimals = 0;
        bool point = false;
        const auto vezesDezMais = [&r](unsigned digito) {
            constexpr U limite = std::numeric_limits<U>::max();
            if (r.valor > (limite - digito) / 10u) r.excedeu = true;
            r.valor = static_cast<U>(r.valor * 10u + digito);
        };
        for (const char c : texto) {
            if (c >= '0' && c <= '9') {
                if (point && ++decimals > N) {
                    decimals = N;
                    break;
                }
                vezesDezMais(static_cast<unsigned>(c - '0'));
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        for (int i = decimals; i < N; ++i) vezesDezMais(0);
        return r;
    }

    [[noreturn]] void ExcedeLimite(const char* operacao, const Acumulador& o) const {
        throw ValorForaDoLimite("O c\xE1lculo " + Texto() + operacao + o.Texto() +
                                " excede o limite suportado.\n");
    }
};

// The four instances of the fiscal records.
using A2 = Acumulador<std::int64_t, 2>;  // money
using A3 = Acumulador<std::int64_t, 3>;  // unit price
using A4 = Acumulador<std::int64_t, 4>;  // quantity, PIS/COFINS rates and bases
using I2 = Acumulador<int, 2>;           // percentage rates

}  // namespace Palvo::DocumentoFiscal
