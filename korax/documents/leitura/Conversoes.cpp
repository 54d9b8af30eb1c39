#include "korax/documents/leitura/Conversoes.hpp"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace Palvo::DocumentoFiscal::Leitura {

long long Inteiro64DoTexto(const std::string& texto) {
    // strtoll stops at the first character that is not part of the number
    // and saturates where atoll would be undefined.
    return std::strtoll(texto.c_str(), nullptr, 10);
}

int InteiroDoTexto(const std::string& texto) {
    const long long n = Inteiro64DoTexto(texto);
    if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(n);
}

std::string SemBytesControle(std::string texto) {
    for (char& c : texto) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') c = ' ';
    }
    return texto;
}

std::string_view SemBrancosXML(std::string_view texto) {
    constexpr std::string_view brancos = " \t\n\r";
    const std::size_t inicio = texto.find_first_not_of(brancos);
    if (inicio == std::string_view::npos) return {};
    return texto.substr(inicio, texto.find_last_not_of(brancos) - inicio + 1);
}

void ValorNaoCabe(const XML::_Node& no, std::string_view texto) {
    throw ValorForaDoLimite("O valor de " + SemBytesControle(no.Name()) + " (" +
                            SemBytesControle(std::string(texto)) + ") excede o limite suportado.\n");
}

int VersaoDoTexto(const std::string& texto) {
    std::uint32_t n = 0;
    for (const char c : texto)
        if (c >= '0' && c <= '9') n = n * 10u + static_cast<std::uint32_t>(c - '0');
    return static_cast<int>(n);
}

}  // namespace Palvo::DocumentoFiscal::Leitura
