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
// a save reads the file once, runs its passes over that text in memory
// (Documento) and, when some pass changed it, replaces the file once
// (platform::file::ReplaceFile, which keeps the file's mode, owner and
// links): a failure leaves the file as it was, and a load that finds every
// key writes nothing. No text larger than kTamanhoMaximo is ever written, so
// every file the engine writes reads back. Why a file was left as it was
// (the process may not write it, a write failed, the new text would be too
// large to read back, the file is too large to be a settings file and was
// read as missing, another process held it locked too long) is said to the
// receiver of DefinirAviso, in a text that names the file.
//
// The file is named in a folder (DefinirPasta; the process's current folder
// unless one is given), so that a session keeps the file of the folder it
// began in. Other processes may read and save the same file (two point-of-
// sale programs, a program and its helper): every load or save holds the
// file's lock (platform::file::ExclusiveFile) from its reading until its new
// text is in place, so that no reading sees another's rewrite part-way and
// no final file mixes two.

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "korax/settings/EnumeracoesConfiguracao.hpp"
#include "korax/settings/IniChave.hpp"
#include "platform/file/Folder.hpp"
#include "platform/file/ReplaceFile.hpp"

namespace platform::file {
class ExclusiveFile;
}

namespace Misc::ArquivoINI {

class INIFileBase {
 public:
  enum class Modo { Nenhum = 0, Salvar = 1, Carregar = 2, ProcurarSecao = 3 };

  // The largest file read as a settings file; a larger one is read as
  // missing, and none larger is written. A settings file is a few
  // kilobytes.
  static constexpr std::size_t kTamanhoMaximo = std::size_t{4} << 20;
  // The longest a load or save waits for another process's hold of the
  // file; one holds it for a read and a write of a few kilobytes.
  static constexpr std::chrono::milliseconds kEsperaTrava{10000};

  using Aviso = std::function<void(const std::string& mensagem)>;

  explicit INIFileBase(std::string caminho);
  INIFileBase(const INIFileBase&) = delete;
  INIFileBase& operator=(const INIFileBase&) = delete;
  virtual ~INIFileBase() = default;

  [[nodiscard]] const std::string& Caminho() const { return caminho_; }
  void DefinirCaminho(std::string caminho) { caminho_ = std::move(caminho); }
  // The folder the path is taken in.
  void DefinirPasta(platform::file::Folder pasta) { pasta_ = std::move(pasta); }
  [[nodiscard]] const platform::file::Folder& Pasta() const { return pasta_; }
  // Where the engine says why it left the file as it was; nothing is said
  // without a receiver.
  void DefinirAviso(Aviso aviso) { aviso_ = std::move(aviso); }

  // The file opens for reading.
  [[nodiscard]] bool ArquivoExiste() const;
  // Runs the declaration in load mode; returns whether the file existed. A
  // missing file leaves every field as it is and creates nothing.
  [[nodiscard]] bool Carregar();
  // Runs the declaration in save mode. False, with nothing done, when the
  // file does not exist; false too when the new contents could not be
  // written (the file is then as it was).
  [[nodiscard]] bool Salvar();
  // The last Carregar or Salvar left the file as it was because its new
  // text would have been larger than kTamanhoMaximo.
  [[nodiscard]] bool RecusadoPorTamanho() const { return recusadoPorTamanho_; }
  // The last Carregar or Salvar found the file locked by another process
  // past kEsperaTrava: it was neither read nor written.
  [[nodiscard]] bool TravadoPorOutro() const { return travadoPorOutro_; }
  // What the log says of such a file: "O arquivo de configuração '...'
  // ficou travado por outro processo por mais de 10 s e não foi lido nem
  // gravado."
  [[nodiscard]] std::string MensagemTravado() const;
  // A header with that name exists; the current section and the mode are
  // kept.
  [[nodiscard]] bool SecaoExiste(const std::string& secao);

  // One key in the section given. A key's declaration has no result to
  // look at: the field holds the key's value or its default either way; a
  // caller that needs to know whether the file had the key passes
  // `encontrada`.
  void ChaveInteiro(const std::string& secao, const char* nome, int* campo, const int* padrao,
                    const int* minimo, const int* maximo, bool gravar,
                    std::span<const int> permitidos = {}, bool* encontrada = nullptr);
  void ChaveTexto(const std::string& secao, const char* nome, std::string* campo,
                  const std::string* padrao, bool gravar, bool* encontrada = nullptr);
  void ChaveLogico(const std::string& secao, const char* nome, bool* campo,
                   const bool* padrao);  // always written when missing
  void ChaveConjuntoCaracteres(const std::string& secao, PALVO_KORAX::ConjuntoCaracteres* campo,
                               const PALVO_KORAX::ConjuntoCaracteres* padrao);
  void ChaveMetodoComunicacao(const std::string& secao, PALVO_KORAX::MetodoComunicacao* campo,
                              const PALVO_KORAX::MetodoComunicacao* padrao);

  // One pass of `chave` over the file's text.
  [[nodiscard]] bool ProcessarChave(const std::string& secao, InterfaceChave& chave, bool gravar);

 protected:
  // The declaration of every key, in file order.
  virtual void PercorrerChaves() = 0;

  // Replaces the file's contents; tests override it to inject failures.
  [[nodiscard]] virtual platform::file::ReplaceResult GravarArquivo(const std::string& conteudo);

  // The current section becomes `secao`; returns whether it exists.
  [[nodiscard]] bool SelecionarSecao(const std::string& secao);
  void ChaveInteiroSecaoAtual(const char* nome, int* campo, const int* padrao,
                              const int* minimo, const int* maximo);
  void ChaveTextoSecaoAtual(const char* nome, std::string* campo, const std::string* padrao,
                            bool gravar);
  void ChaveLogicoSecaoAtual(const char* nome, bool* campo, const bool* padrao);

  [[nodiscard]] bool IguaisNomes(std::string_view a, std::string_view b) const;

  [[nodiscard]] const std::string& SecaoAtual() const { return secaoAtual_; }
  [[nodiscard]] Modo ModoAtual() const { return modo_; }
  void DefinirSensivelCaixa(bool sensivel) { sensivelCaixa_ = sensivel; }

 private:
  class Transacao;

  // The declaration in one mode, over one reading of the file.
  [[nodiscard]] bool Executar(Modo modo, bool& gravou);
  // The file's bytes from the locked file; nullopt when it cannot be read
  // or is too large.
  [[nodiscard]] std::optional<std::string> LerArquivo(const platform::file::ExclusiveFile& trava) const;
  // GravarArquivo, and the word to the receiver when the file was left as
  // it was.
  [[nodiscard]] bool Gravar(const std::string& conteudo);
  void Avisar(const std::string& mensagem) const;

  std::string caminho_;
  platform::file::Folder pasta_;
  Aviso aviso_;
  std::string secaoAtual_;
  bool sensivelCaixa_ = false;
  Modo modo_ = Modo::Nenhum;
  bool recusadoPorTamanho_ = false;
  bool travadoPorOutro_ = false;

  // While a load or save runs: the file as read, and as the passes leave it.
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
