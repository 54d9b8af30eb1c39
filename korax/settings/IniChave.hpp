#pragma once
// One key of an INI file, bound to a field of a settings structure for one
// pass of the engine (IniArquivo.hpp).
//
// Restaurar puts the default in the field; DeTexto reads the file's text into
// it through Atribuir, which refuses a value outside the key's limits or list
// and then leaves the field as it is; ParaTexto gives the field as file text.

#include <algorithm>
#include <climits>
#include <span>
#include <string>
#include <string_view>

#include "korax/base/Texto.hpp"
#include "korax/settings/EnumeracoesConfiguracao.hpp"

namespace Misc::ArquivoINI {

class InterfaceChave {
 public:
  virtual ~InterfaceChave() = default;
  [[nodiscard]] virtual std::string_view Nome() const = 0;
  virtual void Restaurar() = 0;
  virtual void DeTexto(std::string_view texto) = 0;
  [[nodiscard]] virtual std::string ParaTexto() const = 0;
};

template <class T>
struct PropriedadesChave {
  const char* nome = "";
  T* campo = nullptr;
  const T* padrao = nullptr;
  const T* minimo = nullptr;       // null: no lower limit
  const T* maximo = nullptr;       // null: no upper limit
  std::span<const T> permitidos;   // empty: any value within the limits
};

// The leading decimal number of the text (an optional sign, then digits),
// 0 when the text does not start with one; saturated to the int range.
[[nodiscard]] int InteiroInicial(std::string_view texto);

template <class T>
class Chave : public InterfaceChave, public PropriedadesChave<T> {
 public:
  Chave(const char* nome, T* campo, const T* padrao, const T* minimo = nullptr,
        const T* maximo = nullptr, std::span<const T> permitidos = {})
      : PropriedadesChave<T>{nome, campo, padrao, minimo, maximo, permitidos} {}

  [[nodiscard]] std::string_view Nome() const override { return this->nome; }
  void Restaurar() override { *this->campo = *this->padrao; }
  void DeTexto(std::string_view texto) override;
  [[nodiscard]] std::string ParaTexto() const override;

  void Atribuir(const T& valor) {
    if (!this->permitidos.empty()) {
      if (std::find(this->permitidos.begin(), this->permitidos.end(), valor) !=
          this->permitidos.end()) {
        *this->campo = valor;
      }
      return;
    }
    if (this->minimo != nullptr && valor < *this->minimo) return;
    if (this->maximo != nullptr && *this->maximo < valor) return;
    *this->campo = valor;
  }
};

// int
template <>
inline void Chave<int>::DeTexto(std::string_view texto) {
  Atribuir(InteiroInicial(texto));
}
template <>
inline std::string Chave<int>::ParaTexto() const {
  return std::to_string(*campo);
}

// bool: 1, TRUE, SIM and 0, FALSE, NAO in any case; another word leaves the
// field as it is.
template <>
inline void Chave<bool>::DeTexto(std::string_view texto) {
  if (texto == "1" || IguaisSemCaixa(texto, "TRUE") || IguaisSemCaixa(texto, "SIM")) {
    Atribuir(true);
  } else if (texto == "0" || IguaisSemCaixa(texto, "FALSE") || IguaisSemCaixa(texto, "NAO")) {
    Atribuir(false);
  }
}
template <>
inline std::string Chave<bool>::ParaTexto() const {
  return *campo ? "1" : "0";
}

// text: NULL in any case is the empty text; with allowed values, the one
// equal to the text ignoring case is taken in its own spelling.
template <>
inline void Chave<std::string>::DeTexto(std::string_view texto) {
  if (IguaisSemCaixa(texto, "NULL")) {
    *campo = std::string();
    return;
  }
  if (permitidos.empty()) {
    Atribuir(std::string(texto));
    return;
  }
  for (const std::string& permitido : permitidos) {
    if (IguaisSemCaixa(permitido, texto)) {
      Atribuir(permitido);
      return;
    }
  }
}
template <>
inline std::string Chave<std::string>::ParaTexto() const {
  return *campo;
}

// The two enumerations: their words.
template <>
inline void Chave<PALVO_KORAX::ConjuntoCaracteres>::DeTexto(std::string_view texto) {
  Atribuir(PALVO_KORAX::LerConjuntoCaracteres(texto));
}
template <>
inline std::string Chave<PALVO_KORAX::ConjuntoCaracteres>::ParaTexto() const {
  return PALVO_KORAX::PalavraDe(*campo);
}
template <>
inline void Chave<PALVO_KORAX::MetodoComunicacao>::DeTexto(std::string_view texto) {
  Atribuir(PALVO_KORAX::LerMetodoComunicacao(texto));
}
template <>
inline std::string Chave<PALVO_KORAX::MetodoComunicacao>::ParaTexto() const {
  return PALVO_KORAX::PalavraDe(*campo);
}

}  // namespace Misc::ArquivoINI
