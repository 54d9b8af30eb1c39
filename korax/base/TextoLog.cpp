/*
 * Builds the texts that log records and parameter-check messages carry: decimals, pointers split
 * into two hexadecimal halves, escaped and quoted texts, and the fixed Portuguese messages.
 * TextoEscapado is the single escaping rule, and the quoted, apostrophe and text-range forms pass
 * their text through it, so no control byte reaches the log as it is.
 */
#include "korax/base/TextoLog.hpp"

#include <cstdint>
#include <cstring>

#include "korax/base/Texto.hpp"

namespace {

constexpr char DigitosHexMaiusculos[] = "0123456789ABCDEF";

void AcrescentarHex(std::string& saida, std::uint64_t valor, int digitos)
{
    // Emits `digitos` nibbles from the highest down, so valor 0x1A2 with 4 digits gives "01A2".
    for (int i = digitos - 1; i >= 0; --i)
        saida += DigitosHexMaiusculos[(valor >> (4 * i)) & 0xF];
}

}  // namespace

std::string TextoInteiro(long long valor)
{
    return std::to_string(valor);
}

std::string TextoPonteiro(const void* ponteiro)
{
    const auto valor = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(ponteiro));
    // Each half is 4 digits when the value fits in 32 bits and 8 otherwise, so 0x0804A1B0 gives
    // "0804:A1B0h".
    const int metade = valor > 0xFFFFFFFFu ? 8 : 4;
    std::string saida;
    AcrescentarHex(saida, valor >> (4 * metade), metade);
    saida += ':';
    AcrescentarHex(saida, valor, metade);
    saida += 'h';
    return saida;
}

std::string TextoEscapado(std::string_view texto)
{
    std::string saida;
    saida.reserve(texto.size());
    for (const char byte : texto) {
        const auto c = static_cast<unsigned char>(byte);
        // The range includes 0x7F, so it passes unescaped, while bytes from 0x80 up, such as UTF-8
        // sequences, each become a \x pair.
        if (c >= 0x20 && c <= 0x7F) {
            saida += static_cast<char>(c);
        } else if (c == '\t') {
            saida += "\\t";
        } else if (c == '\n') {
            saida += "\\n";
        } else if (c == '\r') {
            saida += "\\r";
        } else {
            // HexaByte gives lower-case digits, unlike the upper-case digits of pointers.
            saida += "\\x" + Misc::HexaByte(c);
        }
    }
    return saida;
}

std::string TextoEntreAspas(const char* texto, int limite)
{
    if (texto == nullptr)
        return TextoPonteiro(nullptr);
    const std::size_t tamanho = std::strlen(texto);
    const std::size_t tomados =
        limite > 0 && tamanho > static_cast<std::size_t>(limite) ? static_cast<std::size_t>(limite) : tamanho;
    std::string saida = "\"" + TextoEscapado(std::string_view(texto, tomados)) + '"';
    if (tomados < tamanho)
        saida += "<+" + std::to_string(tamanho - tomados) + ">";
    return saida;
}

std::string TextoEntreAspasLimitado(const char* texto, int limite)
{
    return TextoEntreAspas(texto, limite);
}

std::string CaractereEntreApostrofos(char c)
{
    // A one-byte view is passed, so a NUL character shows as \x00 instead of ending the text.
    return "'" + TextoEscapado(std::string_view(&c, 1)) + "'";
}

std::string MensagemPonteiroNulo()
{
    return "Ponteiro nulo!";
}

std::string MensagemCampoVazio()
{
    return "Informado campo vazio!";
}

std::string MensagemTextoRecusado()
{
    return "Texto com caracteres não aceitos!";
}

std::string MensagemConfiguracaoGrandeDemais()
{
    return "O valor deixaria o arquivo de configuração grande demais para ser lido e não foi gravado.";
}

std::string MensagemForaDaFaixa(long long valor, long long minimo, long long maximo)
{
    return "O valor informado " + std::to_string(valor) + " está fora da faixa válida (" +
           std::to_string(minimo) + " a " + std::to_string(maximo) + ").";
}

std::string MensagemForaDaFaixaCaractere(char valor, char minimo, char maximo)
{
    return "O valor informado " + CaractereEntreApostrofos(valor) + " está fora da faixa válida (" +
           CaractereEntreApostrofos(minimo) + " a " + CaractereEntreApostrofos(maximo) + ").";
}

std::string MensagemForaDaFaixaTexto(std::string_view valor, std::string_view minimo, std::string_view maximo)
{
    // Only the value is escaped; the bounds are inserted exactly as given.
    return "O valor informado '" + TextoEscapado(valor) + "' está fora da faixa válida (" + std::string(minimo) +
           " a " + std::string(maximo) + ").";
}

std::string MensagemTamanhoMinimo(std::size_t tamanho, std::size_t minimo)
{
    return "O tamanho informado " + std::to_string(tamanho) + " é menor que o mínimo (" + std::to_string(minimo) +
           ").";
}
