#pragma once
// The INI file engine.
//
// A settings structure T is bound to a file by INIFile<T>, whose
// PercorrerChaves declares every key of the file in file order, each with its
// field, default, limits and whether it is written when missing. The engine
// runs that one declaration in three modes:
//   load     every field takes its default, then the file's value; a missing
//            key declared with write true is added at the end of its section
//            (or in a new section at the end of the file);
//   save     every key found is written with its field's value;
//   lookup   whether a section header exists (SecaoExiste).
// Each key is one pass over the text of the file (ProcessarChave). A load or
// a save reads the file once, runs its passes over that text in memory and,
// when some pass changed it, replaces the file once, through a new file
// renamed over the old one (SubstituirArquivo): a failure leaves the file as
// it was, and a load that finds every key writes nothing.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "korax/settings/EnumeracoesConfiguracao.hpp"
#include "korax/settings/IniChave.hpp"

namespace Misc::ArquivoINI {

class INIFileBase {
 public:
  enum class Modo { Nenhum = 0, Salvar = 1, Carregar = 2, ProcurarSecao = 3 };

  explicit INIFileBase(std::string caminho);
  INIFileBase(const INIFileBase&) = delete;
  INIFileBase& operator=(const INIFileBase&) = delete;
  virtual ~INIFileBase() = default;

  const std::string& Caminho() const { return caminho_; }
  void DefinirCaminho(std::string caminho) { caminho_ = std::move(caminho); }

  // The file opens for reading.
  bool ArquivoExiste() const;
  // Runs the declaration in load mode; returns whether the file existed. A
  // missing file leaves every field as it is and creates nothing.
  bool Carregar();
  // Runs the declaration in save mode. False, with nothing done, when the
  // file does not exist; false too when the new contents could not be
  // written (the file is then as it was).
  bool Salvar();
  // A header with that name exists; the current section and the mode are
  // kept.
  bool SecaoExiste(const std::string& secao);

  // One key in the section given, each returning whether it was found there.
  bool ChaveInteiro(const std::string& secao, const char* nome, int* campo, const int* padrao,
                    const int* minimo, const int* maximo, bool gravar,
                    std::span<const int> permitidos = {});
  bool ChaveTexto(const std::string& secao, const char* nome, std::string* campo,
                  const std::string* padrao, bool gravar);
  bool ChaveLogico(const std::string& secao, const char* nome, bool* campo,
                   const bool* padrao);  // always written when missing
  bool ChaveConjuntoCaracteres(const std::string& secao, PALVO_KORAX::ConjuntoCaracteres* campo,
                               const PALVO_KORAX::ConjuntoCaracteres* padrao);
  bool ChaveMetodoComunicacao(const std::string& secao, PALVO_KORAX::MetodoComunicacao* campo,
                              const PALVO_KORAX::MetodoComunicacao* padrao);

  // One pass of `chave` over the file's text.
  bool ProcessarChave(const std::string& secao, InterfaceChave& chave, bool gravar);

 protected:
  // The declaration of every key, in file order.
  virtual void PercorrerChaves() = 0;

  // Replaces the file's contents; tests override it to inject failures.
  virtual bool GravarArquivo(const std::string& conteudo);

  // The current section becomes `secao`; returns whether it exists.
  bool SelecionarSecao(const std::string& secao);
  bool ChaveInteiroSecaoAtual(const char* nome, int* campo, const int* padrao,
                              const int* minimo, const int* maximo);
  bool ChaveTextoSecaoAtual(const char* nome, std::string* campo, const std::string* padrao,
                            bool gravar);
  bool ChaveLogicoSecaoAtual(const char* nome, bool* campo, const bool* padrao);

  bool IguaisNomes(std::string_view a, std::string_view b) const;

  const std::string& SecaoAtual() const { return secaoAtual_; }
  Modo ModoAtual() const { return modo_; }
  void DefinirSensivelCaixa(bool sensivel) { sensivelCaixa_ = sensivel; }

 private:
  class Transacao;

  // The declaration in one mode, over one reading of the file.
  bool Executar(Modo modo, bool& gravou);
  std::optional<std::string> LerArquivo() const;

  std::string caminho_;
  std::string secaoAtual_;
  bool sensivelCaixa_ = false;
  Modo modo_ = Modo::Nenhum;

  // While a load or save runs: the file's text as the passes leave it
  // (nullopt when the file could not be read) and whether a pass changed it.
  Transacao* transacao_ = nullptr;
};

// T's keys bound to a file: PercorrerChaves is specialised for each T.
template <class T>
class INIFile : public INIFileBase, public T {
 public:
  explicit INIFile(std::string caminho = {}) : INIFileBase(std::move(caminho)) {}

 protected:
  void PercorrerChaves() override;
};

}  // namespace Misc::ArquivoINI
