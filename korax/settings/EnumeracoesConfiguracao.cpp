/*
 * Maps the two enumerations to and from their words in the settings file through one table each.
 * Writing takes the first entry marked as written for the value. Reading compares the text with
 * every entry, ignoring case, so extra spellings such as "UTF-8" or "UNICODE" are also read. A
 * value with no written word writes "", and an unknown word reads as the enumeration's zero value.
 */
#include "korax/settings/EnumeracoesConfiguracao.hpp"

#include "korax/base/Texto.hpp"

namespace PALVO_KORAX {
namespace {

template <class E>
struct Palavra {
  E valor;
  const char* texto;
  bool escrita;  // the word written for the value (one per value)
};

constexpr Palavra<MetodoComunicacao> kMetodos[] = {
    {MetodoComunicacao::USB, "USB", true},
    {MetodoComunicacao::SERIAL, "SERIAL", true},
    {MetodoComunicacao::ETHERNET, "ETHERNET", true},
};

constexpr Palavra<ConjuntoCaracteres> kConjuntos[] = {
    {ConjuntoCaracteres::PC437, "PC437", true},
    {ConjuntoCaracteres::PC850, "PC850", true},
    {ConjuntoCaracteres::PC860, "PC860", true},
    {ConjuntoCaracteres::WPC1252, "WPC1252", true},
    {ConjuntoCaracteres::ISO8859_1, "ISO 8859-1", true},
    {ConjuntoCaracteres::ISO8859_1, "ISO8859-1", false},
    {ConjuntoCaracteres::ISO8859_1, "ISO88591", false},
    {ConjuntoCaracteres::UTF8, "UTF8", true},
    {ConjuntoCaracteres::UTF8, "UTF-8", false},
    {ConjuntoCaracteres::UTF8, "UNICODE", false},
};

template <class E, std::size_t N>
[[nodiscard]] std::string Escrita(const Palavra<E> (&tabela)[N], E valor) {
  for (const auto& p : tabela) {
    if (p.escrita && p.valor == valor) return p.texto;
  }
  return {};
}

template <class E, std::size_t N>
[[nodiscard]] E Lida(const Palavra<E> (&tabela)[N], std::string_view texto) {
  for (const auto& p : tabela) {
    if (Misc::IguaisSemCaixa(texto, p.texto)) return p.valor;
  }
  // E{} is the value 0: USB for the method and PC437 for the character set.
  return E{};
}

}  // namespace

[[nodiscard]] std::string PalavraDe(MetodoComunicacao valor) { return Escrita(kMetodos, valor); }
[[nodiscard]] std::string PalavraDe(ConjuntoCaracteres valor) { return Escrita(kConjuntos, valor); }

[[nodiscard]] MetodoComunicacao LerMetodoComunicacao(std::string_view texto) {
  // Only the text before the first blank is compared, so "SERIAL 9600" reads as SERIAL. With no
  // blank, find gives npos and the whole text is kept.
  return Lida(kMetodos, texto.substr(0, texto.find(' ')));
}

[[nodiscard]] ConjuntoCaracteres LerConjuntoCaracteres(std::string_view texto) {
  return Lida(kConjuntos, texto);
}

}  // namespace PALVO_KORAX
