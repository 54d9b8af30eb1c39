/*
 * Turns node texts into the integers, blanked strings and decimal checks that the field setters
 * use, and builds the ValorInvalido and ValorForaDoLimite messages. ValorDoNo trims a text with
 * SemBrancosXML, checks it with NumeroDecimal, and throws through ValorNaoNumerico or ValorNaoCabe
 * when the text cannot be read or held.
 */
#include "korax/documents/leitura/Conversoes.hpp"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "korax/base/CodificacaoTexto.hpp"

namespace Palvo::DocumentoFiscal::Leitura {

long long Inteiro64DoTexto(const std::string& texto) {
    // strtoll stops at the first character that is not part of the number
    // and saturates where atoll would be undefined.
    return std::strtoll(texto.c_str(), nullptr, 10);
}

int InteiroDoTexto(const std::string& texto) {
    const long long n = Inteiro64DoTexto(texto);
    // Clamps instead of narrowing: "3000000000" reads as 3000000000 in 64 bits and comes back as
    // 2147483647.
    if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(n);
}

std::string SemBytesControle(std::string texto) {
    for (char& c : texto) {
        const auto b = static_cast<unsigned char>(c);
        // DEL, and the bytes 0x80 to 0x9F that hold no character on the
        // printer's page (single-byte text: UTF-8's C1 controls are blanks
        // already), are controls too.
        const bool semCaractere = b == 0x7F || (b >= 0x80 && b <= 0x9F && Misc::kPaginaLatin1Extras[b - 0x80] == 0);
        // The test b < 0x20 also blanks tab, line feed and carriage return; 0xA0 upward and the
        // table's nonzero entries pass unchanged.
        if (b < 0x20 || semCaractere) c = ' ';
    }
    return texto;
}

std::string_view SemBrancosXML(std::string_view texto) {
    constexpr std::string_view brancos = " \t\n\r";
    const std::size_t inicio = texto.find_first_not_of(brancos);
    if (inicio == std::string_view::npos) return {};
    // Keeps the first through the last non-blank character: " 12.5\n" gives "12.5", and an
    // all-blank text gives the empty view.
    return texto.substr(inicio, texto.find_last_not_of(brancos) - inicio + 1);
}

std::int64_t DecimaisAlem(std::string_view texto, int de, int ate) {
    std::int64_t valor = 0;
    int decimais = 0;
    bool ponto = false;
    for (const char c : texto) {
        if (c == '.' && !ponto) {
            ponto = true;
        } else if (c >= '0' && c <= '9') {
            // Integer digits are skipped; only digits after the first point count, and a second
            // point ends the scan.
            if (!ponto) continue;
            if (++decimais > ate) break;
            if (decimais > de) valor = valor * 10 + (c - '0');
        } else {
            break;
        }
    }
    // Pads to ate - de digits. For "1.2345" with 3 and 10 only the 5 is kept, decimais ends at 4,
    // and six multiplications give 5000000; a scan cut at ate + 1 is not scaled.
    for (int i = decimais < de ? de : decimais; i < ate; ++i) valor *= 10;
    return valor;
}

bool NumeroDecimal(std::string_view texto) {
    bool ponto = false, digito = false;
    for (const char c : texto) {
        if (c >= '0' && c <= '9') {
            digito = true;
        } else if (c == '.' && !ponto) {
            ponto = true;
        } else {
            return false;
        }
    }
    // A lone "." lacks a digit and "-1" has a sign, so both fail; an empty text passes.
    return digito || texto.empty();
}

void ValorNaoNumerico(const XML::_Node& no, std::string_view texto) {
    throw ValorInvalido("O valor de " + SemBytesControle(no.Name()) + " (" + SemBytesControle(std::string(texto)) +
                        ") n\xE3o \xE9 um valor v\xE1lido.\n");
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
