/*
 * Turns bare fiscal digits into display forms. Most kinds cut the value with Agrupar, Data
 * reorders its parts, and IM groups digits by threes from the right.
 */
#include "korax/documents/format/DadoFormatado.hpp"

#include <cstddef>

std::string DadoFormatado::Agrupar(std::initializer_list<int> tamanhos, const char* separadores) const {
    std::size_t esperado = 0;
    for (const int t : tamanhos) esperado += static_cast<std::size_t>(t);
    // A length other than the sum returns the value unchanged. For example, a 13-character CNPJ
    // fails against 2+3+3+4+2 = 14, which also keeps the separator walk within its string.
    if (valor_.size() != esperado) return valor_;
    std::string texto;
    std::size_t inicio = 0;
    const char* separador = separadores;
    for (const int t : tamanhos) {
        // A separator goes before every piece except the first, so separadores needs one character
        // fewer than there are lengths: "../-" for five pieces.
        if (inicio > 0) texto += *separador++;
        texto.append(valor_, inicio, static_cast<std::size_t>(t));
        inicio += static_cast<std::size_t>(t);
    }
    return texto;
}

std::string CNPJ::Formatar() const { return Agrupar({2, 3, 3, 4, 2}, "../-"); }

std::string CPF::Formatar() const { return Agrupar({3, 3, 3, 2}, "..-"); }

std::string Data::Formatar() const {
    const std::string& v = Valor();
    if (v.size() != 8) return v;
    // The value is reordered day, month, year; for example, 12345678 gives 78/56/1234.
    return v.substr(6, 2) + "/" + v.substr(4, 2) + "/" + v.substr(0, 4);
}

std::string Horario::Formatar() const { return Agrupar({2, 2, 2}, "::"); }

std::string IM::Formatar() const {
    const std::string& v = Valor();
    std::string texto;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A dot goes wherever the characters left make a multiple of three, never before the
        // first. For example, 1234567 gives 1.234.567 and 123456 gives 123.456.
        if (i > 0 && (v.size() - i) % 3 == 0) texto += '.';
        texto += v[i];
    }
    return texto;
}

std::string CEP::Formatar() const { return Agrupar({5, 3}, "-"); }

namespace Palvo::SAT {

std::string NumeroSerie::Formatar() const { return Agrupar({3, 3, 3}, ".."); }

}  // namespace Palvo::SAT
