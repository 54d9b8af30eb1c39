#include "korax/base/LeituraNumero.hpp"

#include <limits>

namespace Misc {

namespace {

[[nodiscard]] bool SoDigitos(std::string_view texto)
{
    if (texto.empty())
        return false;
    for (const char c : texto)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Digits, or a first group of one to three digits followed by groups of a
// point and three digits ("1.234.567").
[[nodiscard]] bool ParteInteira(std::string_view texto, bool agrupavel)
{
    if (SoDigitos(texto))
        return true;
    if (!agrupavel)
        return false;
    const std::size_t primeiro = texto.find('.');
    if (primeiro == 0 || primeiro > 3 || !SoDigitos(texto.substr(0, primeiro)) ||
        (texto.size() - primeiro) % 4 != 0)
        return false;
    for (std::size_t p = primeiro; p < texto.size(); p += 4)
        if (texto[p] != '.' || !SoDigitos(texto.substr(p + 1, 3)))
            return false;
    return true;
}

// Appends the digits to the value; false when it passes 64 bits.
[[nodiscard]] bool Acumular(std::int64_t& valor, std::string_view digitos)
{
    constexpr std::int64_t maximo = std::numeric_limits<std::int64_t>::max();
    for (const char c : digitos) {
        if (c == '.')
            continue;
        const int d = c - '0';
        if (valor > (maximo - d) / 10)
            return false;
        valor = valor * 10 + d;
    }
    return true;
}

}  // namespace

std::optional<std::int64_t> LerNumero(std::string_view texto, int decimais)
{
    if (decimais == 0) {
        std::int64_t valor = 0;
        if (!SoDigitos(texto) || !Acumular(valor, texto))
            return std::nullopt;
        return valor;
    }
    // The decimal mark is the last comma when there is one, else the last
    // point; the points before a comma group the thousands.
    const std::size_t marca = texto.find_last_of(texto.find(',') != std::string_view::npos ? "," : ".");
    const std::string_view inteira = texto.substr(0, marca);
    const std::string_view fracao = marca == std::string_view::npos ? std::string_view() : texto.substr(marca + 1);
    const bool virgula = marca != std::string_view::npos && texto[marca] == ',';
    if (!ParteInteira(inteira, virgula))
        return std::nullopt;
    if (marca != std::string_view::npos && (!SoDigitos(fracao) || fracao.size() > static_cast<std::size_t>(decimais)))
        return std::nullopt;
    std::int64_t valor = 0;
    if (!Acumular(valor, inteira) || !Acumular(valor, fracao))
        return std::nullopt;
    for (std::size_t faltam = static_cast<std::size_t>(decimais) - fracao.size(); faltam > 0; --faltam)
        if (!Acumular(valor, "0"))
            return std::nullopt;
    return valor;
}

}  // namespace Misc
