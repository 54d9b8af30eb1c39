/*
 * Hides the password in a connection string before the string is shown. It handles two forms. In
 * the user/password@source logon, the middle part is replaced. In key=value items separated by
 * ";", each item is copied except the value of PASSWORD or PWD, matched without regard to case or
 * surrounding blanks. FimDoValor lets a quoted or braced value contain ";".
 */
#include "jov/database/MascaraConexao.hpp"

#include <array>

namespace jov {

namespace {

constexpr std::string_view kMascara = "***";
constexpr std::array<std::string_view, 2> kChavesSenha = {"PASSWORD", "PWD"};

[[nodiscard]] char Maiuscula(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

[[nodiscard]] bool IgualSemCaixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Maiuscula(a[i]) != Maiuscula(b[i])) return false;
  return true;
}

[[nodiscard]] std::string_view Aparar(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// End of an item's value starting at pos: the closing quote or brace of a
// quoted value, else the next ";".
[[nodiscard]] std::size_t FimDoValor(std::string_view s, std::size_t pos) {
  std::size_t p = pos;
  while (p < s.size() && s[p] == ' ') ++p;
  if (p < s.size() && (s[p] == '"' || s[p] == '\'' || s[p] == '{')) {
    // A value opened by "{" closes at "}", and a quote closes at the same quote; without a closing
    // mark the value runs to the end.
    const char fecha = s[p] == '{' ? '}' : s[p];
    const std::size_t f = s.find(fecha, p + 1);
    if (f != std::string_view::npos) {
      const std::size_t ponto = s.find(';', f);
      return ponto == std::string_view::npos ? s.size() : ponto;
    }
    return s.size();
  }
  const std::size_t ponto = s.find(';', pos);
  return ponto == std::string_view::npos ? s.size() : ponto;
}

}  // namespace

std::string MascararSenhaConexao(std::string_view conexao) {
  // user/password@source: a "/" with no "=" before it and no ";" anywhere.
  const std::size_t barra = conexao.find('/');
  if (barra != std::string_view::npos && conexao.find(';') == std::string_view::npos &&
      conexao.substr(0, barra).find('=') == std::string_view::npos) {
    const std::size_t arroba = conexao.rfind('@');
    const std::size_t fim = (arroba == std::string_view::npos || arroba < barra) ? conexao.size() : arroba;
    return std::string(conexao.substr(0, barra + 1)) + std::string(kMascara) +
           std::string(conexao.substr(fim));
  }
  std::string saida;
  std::size_t pos = 0;
  while (pos <= conexao.size()) {
    const std::size_t igual = conexao.find('=', pos);
    const std::size_t ponto = conexao.find(';', pos);
    // An item with no "=" before its ";", or none at all, is copied unchanged.
    if (igual == std::string_view::npos || (ponto != std::string_view::npos && ponto < igual)) {
      // An item without "=": kept as it is.
      const std::size_t fim = ponto == std::string_view::npos ? conexao.size() : ponto;
      saida.append(conexao.substr(pos, fim - pos));
      if (fim == conexao.size()) break;
      saida.push_back(';');
      pos = fim + 1;
      continue;
    }
    const std::string_view chave = Aparar(conexao.substr(pos, igual - pos));
    bool senha = false;
    for (std::string_view k : kChavesSenha) senha = senha || IgualSemCaixa(chave, k);
    // For "Server=x;Pwd={a;b};Uid=u", the braced value ends at its "}", so the output is
    // "Server=x;Pwd=***;Uid=u".
    const std::size_t fim = FimDoValor(conexao, igual + 1);
    saida.append(conexao.substr(pos, igual + 1 - pos));
    saida.append(senha ? kMascara : conexao.substr(igual + 1, fim - igual - 1));
    if (fim >= conexao.size()) break;
    saida.push_back(';');
    pos = fim + 1;
  }
  return saida;
}

}  // namespace jov
