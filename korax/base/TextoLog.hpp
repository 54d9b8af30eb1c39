// Texts of the log records: quoted texts, pointers, numbers and the fixed
// details of the parameter checks.
#pragma once

#include <string>
#include <string_view>

// Decimal.
[[nodiscard]] std::string TextoInteiro(long long valor);

// The address in upper-case hexadecimal followed by "h", its two halves
// split by a colon: "0000:0000h" for null, "0804:A1B0h" for a 32-bit value,
// "00007FFD:1234ABCDh" when the address needs more than 32 bits.
[[nodiscard]] std::string TextoPonteiro(const void* ponteiro);

// The text between double quotes: bytes 0x20 to 0x7F as they are; tab, line
// feed and carriage return as \t, \n, \r; every other byte as \x and two
// lower-case hexadecimal digits. At most `limite` bytes are taken (0 or less:
// the whole text); when bytes are left out, "<+" + their count + ">" follows
// the closing quote. Null gives TextoPonteiro(nullptr).
[[nodiscard]] std::string TextoEntreAspas(const char* texto, int limite = 0);
// The bytes of a text as TextoEntreAspas writes them between its quotes, for
// a text from a device, a setting or a caller that a log message carries: no
// control byte reaches the log as it is.
[[nodiscard]] std::string TextoEscapado(std::string_view texto);
// The cut form of the call records: TextoEntreAspas with a limit.
[[nodiscard]] std::string TextoEntreAspasLimitado(const char* texto, int limite);

// The character between apostrophes, escaped as TextoEscapado does.
[[nodiscard]] std::string CaractereEntreApostrofos(char c);

// Details of the parameter checks.
[[nodiscard]] std::string MensagemPonteiroNulo();
[[nodiscard]] std::string MensagemCampoVazio();
// A text that the settings file cannot hold as it is (control characters,
// or a section heading).
[[nodiscard]] std::string MensagemTextoRecusado();
// A value refused because "CONVERSOR.ini" would grow too large to be read.
[[nodiscard]] std::string MensagemConfiguracaoGrandeDemais();
// "O valor informado " + valor + " está fora da faixa válida (" + mínimo +
// " a " + máximo + ")."
[[nodiscard]] std::string MensagemForaDaFaixa(long long valor, long long minimo, long long maximo);
// The same with the character and the bounds between apostrophes.
[[nodiscard]] std::string MensagemForaDaFaixaCaractere(char valor, char minimo, char maximo);
// The same for a number given as text that is no number of the range: the
// text as given, escaped as TextoEscapado does, between apostrophes, and the
// bounds as they are written.
[[nodiscard]] std::string MensagemForaDaFaixaTexto(std::string_view valor, std::string_view minimo, std::string_view maximo);
// A text shorter than its least length: "O tamanho informado " + tamanho +
// " é menor que o mínimo (" + mínimo + ")."
[[nodiscard]] std::string MensagemTamanhoMinimo(std::size_t tamanho, std::size_t minimo);
