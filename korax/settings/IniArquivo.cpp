#include "korax/settings/IniArquivo.hpp"

#include <fcntl.h>

#include <cstring>

#include "korax/settings/IniDocumento.hpp"
#include "korax/settings/IniFormato.hpp"
#include "platform/erro/TextoErroSistema.hpp"
#include "platform/file/ExclusiveFile.hpp"
#include "platform/file/RegularFile.hpp"

namespace Misc::ArquivoINI {
namespace {

[[nodiscard]] std::string MensagemSemPermissao(const std::string& caminho) {
  return "O arquivo de configuração '" + caminho +
         "' não pode ser gravado por este processo e foi mantido como estava.";
}

[[nodiscard]] std::string MensagemFalhaGravacao(const std::string& caminho, int erro) {
  return "Falha ao gravar o arquivo de configuração '" + caminho + "', mantido como estava: Erro " +
         std::to_string(erro) + ", " + platform::TextoErroSistema(erro) + ".";
}

[[nodiscard]] std::string MensagemGrandeDemais(const std::string& caminho) {
  return "O arquivo de configuração '" + caminho + "' tem mais de " +
         std::to_string(INIFileBase::kTamanhoMaximo) + " bytes e foi lido como ausente.";
}

[[nodiscard]] std::string MensagemGravacaoGrandeDemais(const std::string& caminho, std::size_t tamanho) {
  return "O arquivo de configuração '" + caminho + "' ficaria com " + std::to_string(tamanho) +
         " bytes, mais do que os " + std::to_string(INIFileBase::kTamanhoMaximo) +
         " que podem ser lidos, e foi mantido como estava.";
}

[[nodiscard]] std::string TextoTravado(const std::string& caminho) {
  return "O arquivo de configuração '" + caminho + "' ficou travado por outro processo por mais de " +
         std::to_string(INIFileBase::kEsperaTrava.count() / 1000) + " s e não foi lido nem gravado.";
}

}  // namespace

// The file for the passes of one load or save: held under the file's lock
// from its reading to the end of its rewrite.
class INIFileBase::Transacao {
 public:
  explicit Transacao(const INIFileBase& ini)
      : trava(ini.pasta_, ini.caminho_, kEsperaTrava), original(ini.LerArquivo(trava)) {
    if (original) documento.emplace(*original);
  }
  Transacao(const Transacao&) = delete;
  Transacao& operator=(const Transacao&) = delete;
  platform::file::ExclusiveFile trava;
  std::optional<std::string> original;  // nullopt: the file could not be read
  std::optional<Documento> documento;   // over `original`
};

INIFileBase::INIFileBase(std::string caminho) : caminho_(std::move(caminho)) {}

std::string INIFileBase::MensagemTravado() const { return TextoTravado(caminho_); }

bool INIFileBase::ArquivoExiste() const {
  return platform::file::OpenRegularFile(pasta_, caminho_, O_RDONLY).Ok();
}

std::optional<std::string> INIFileBase::LerArquivo(const platform::file::ExclusiveFile& trava) const {
  using platform::file::LockState;
  switch (trava.State()) {
    case LockState::Missing:
      return std::nullopt;
    case LockState::TimedOut:
      Avisar(TextoTravado(caminho_));
      return std::nullopt;
    case LockState::Unlockable:
      // A file system that takes no lock, or a file this process may not
      // open: read as it is (a reading that cannot be done fails below).
      break;
    case LockState::Held:
      if (trava.ReadFd() < 0) return std::nullopt;  // may be written, not read
      break;
  }
  platform::file::WholeFile lido = trava.ReadFd() >= 0
                                       ? platform::file::ReadWholeFile(trava.ReadFd(), kTamanhoMaximo)
                                       : platform::file::ReadWholeFile(pasta_, caminho_, kTamanhoMaximo);
  if (lido.status == platform::file::FileError::TooLarge) Avisar(MensagemGrandeDemais(caminho_));
  if (!lido.Ok()) return std::nullopt;
  return std::move(lido.text);
}

platform::file::ReplaceResult INIFileBase::GravarArquivo(const std::string& conteudo) {
  // A symbolic link in the file's place is followed: its target is the
  // settings file.
  return platform::file::ReplaceFile(pasta_, caminho_, conteudo, platform::file::Links::Follow);
}

bool INIFileBase::Gravar(const std::string& conteudo) {
  // A file the next load would read as missing would take every setting
  // with it.
  if (conteudo.size() > kTamanhoMaximo) {
    recusadoPorTamanho_ = true;
    Avisar(MensagemGravacaoGrandeDemais(caminho_, conteudo.size()));
    return false;
  }
  const platform::file::ReplaceResult resultado = GravarArquivo(conteudo);
  if (resultado.how == platform::file::Replacement::Denied) {
    Avisar(MensagemSemPermissao(caminho_));
  } else if (!resultado.Written()) {
    Avisar(MensagemFalhaGravacao(caminho_, resultado.error));
  }
  return resultado.Written();
}

void INIFileBase::Avisar(const std::string& mensagem) const {
  if (aviso_) aviso_(mensagem);
}

bool INIFileBase::IguaisNomes(std::string_view a, std::string_view b) const {
  return sensivelCaixa_ ? a == b : IguaisSemCaixa(a, b);
}

bool INIFileBase::Executar(Modo modo, bool& gravou) {
  recusadoPorTamanho_ = false;
  Transacao transacao(*this);
  travadoPorOutro_ = transacao.trava.State() == platform::file::LockState::TimedOut;

  // Whatever PercorrerChaves throws, the engine leaves the transaction and
  // writes nothing.
  struct Saida {
    INIFileBase& ini;
    ~Saida() {
      ini.transacao_ = nullptr;
      ini.modo_ = Modo::Nenhum;
    }
  } saida{*this};
  secaoAtual_.clear();
  modo_ = modo;
  transacao_ = &transacao;
  PercorrerChaves();

  gravou = true;
  if (transacao.documento && transacao.documento->Alterado()) {
    const std::string texto = transacao.documento->Texto();
    if (texto != *transacao.original) gravou = Gravar(texto);
  }
  return transacao.original.has_value();
}

bool INIFileBase::Carregar() {
  bool gravou = false;
  return Executar(Modo::Carregar, gravou);
}

bool INIFileBase::Salvar() {
  if (!ArquivoExiste()) return false;
  bool gravou = false;
  const bool existia = Executar(Modo::Salvar, gravou);
  return existia && gravou;
}

bool INIFileBase::SecaoExiste(const std::string& secao) {
  const std::string secaoGuardada = secaoAtual_;
  const Modo modoGuardado = modo_;
  secaoAtual_ = secao;
  modo_ = Modo::ProcurarSecao;
  int campo = 0;
  const int padrao = 0;
  Chave<int> chave("", &campo, &padrao);
  const bool existe = ProcessarChave(secao, chave, false);
  secaoAtual_ = secaoGuardada;
  modo_ = modoGuardado;
  return existe;
}

bool INIFileBase::SelecionarSecao(const std::string& secao) {
  secaoAtual_ = secao;
  return SecaoExiste(secao);
}

bool INIFileBase::ProcessarChave(const std::string& secao, InterfaceChave& chave, bool gravar) {
  if (transacao_ == nullptr) {
    // A pass on its own, outside a load or a save: its own reading and write.
    Transacao transacao(*this);
    transacao_ = &transacao;
    struct Saida {
      INIFileBase& ini;
      ~Saida() { ini.transacao_ = nullptr; }
    } saida{*this};
    const bool encontrada = ProcessarChave(secao, chave, gravar);
    // The answer is whether the key was there.
    // result dropped: a write that failed has given the receiver its word
    if (transacao.documento && transacao.documento->Alterado()) (void)Gravar(transacao.documento->Texto());
    return encontrada;
  }
  if (!transacao_->documento) return false;  // no file: the field is not touched

  Documento& documento = *transacao_->documento;
  const std::vector<Documento::Bloco>& blocos = documento.Blocos();
  const std::vector<Documento::LinhaDocumento>& linhas = documento.Linhas();
  const std::string_view nome = chave.Nome();
  bool pendente = gravar && (modo_ == Modo::Salvar || modo_ == Modo::Carregar);
  bool encontrada = false;
  bool naSecao = false;
  const std::string_view* ultimaSecao = nullptr;  // the last header with a name
  const std::string guardado = chave.ParaTexto();
  chave.Restaurar();

  // The key's line with its value, when the pass must add it.
  Documento::Alteracao alteracao;
  auto valorPendente = [&] {
    if (modo_ == Modo::Salvar) chave.DeTexto(guardado);
    pendente = false;
    return chave.ParaTexto();
  };

  for (std::size_t b = 0; b < blocos.size(); ++b) {
    const Documento::LinhaDocumento& cabecalho = blocos[b].cabecalho;
    if (cabecalho.tipo == TipoLinha::Secao) {
      // Leaving the section without the key: it goes at the section's end.
      if (naSecao && pendente) alteracao.Inserir(b - 1, nome, valorPendente());
      naSecao = IguaisNomes(cabecalho.nome, secao);
      if (!cabecalho.nome.empty()) {  // an empty name ends a section, but is not written back
        if (modo_ == Modo::ProcurarSecao && naSecao && nome.empty()) return true;
        ultimaSecao = &cabecalho.nome;
      }
    }
    if (!naSecao) continue;
    for (std::size_t i = blocos[b].inicio; i < blocos[b].fim; ++i) {
      const Documento::LinhaDocumento& l = linhas[i];
      if (l.tipo != TipoLinha::Chave || !IguaisNomes(l.nome, nome)) continue;
      if (modo_ == Modo::ProcurarSecao) return true;
      encontrada = true;
      pendente = false;
      chave.DeTexto(l.valor);
      if (modo_ == Modo::Salvar) {
        chave.DeTexto(guardado);
        alteracao.Atualizar(i, chave.ParaTexto());
      }
    }
  }
  if (pendente) {
    if (ultimaSecao == nullptr || !IguaisNomes(*ultimaSecao, secao)) {
      alteracao.InserirComSecao(secao, nome, valorPendente());
    } else {
      alteracao.Inserir(blocos.size() - 1, nome, valorPendente());
    }
  }
  if (!alteracao.Vazia()) documento.Aplicar(alteracao);
  return encontrada;
}

void INIFileBase::ChaveInteiro(const std::string& secao, const char* nome, int* campo,
                               const int* padrao, const int* minimo, const int* maximo,
                               bool gravar, std::span<const int> permitidos, bool* encontrada) {
  Chave<int> chave(nome, campo, padrao, minimo, maximo, permitidos);
  const bool achou = ProcessarChave(secao, chave, gravar);
  if (encontrada) *encontrada = achou;
}

void INIFileBase::ChaveTexto(const std::string& secao, const char* nome, std::string* campo,
                             const std::string* padrao, bool gravar, bool* encontrada) {
  Chave<std::string> chave(nome, campo, padrao);
  const bool achou = ProcessarChave(secao, chave, gravar);
  if (encontrada) *encontrada = achou;
}

void INIFileBase::ChaveLogico(const std::string& secao, const char* nome, bool* campo,
                              const bool* padrao) {
  Chave<bool> chave(nome, campo, padrao);
  // result dropped: whether the file had the key; the field holds its value
  // or its default either way.
  (void)ProcessarChave(secao, chave, true);
}

void INIFileBase::ChaveConjuntoCaracteres(const std::string& secao,
                                          PALVO_KORAX::ConjuntoCaracteres* campo,
                                          const PALVO_KORAX::ConjuntoCaracteres* padrao) {
  Chave<PALVO_KORAX::ConjuntoCaracteres> chave("CONJUNTO_CARACTERES", campo, padrao);
  // result dropped: whether the file had the key; the field holds its value
  // or its default either way.
  (void)ProcessarChave(secao, chave, true);
}

void INIFileBase::ChaveMetodoComunicacao(const std::string& secao,
                                         PALVO_KORAX::MetodoComunicacao* campo,
                                         const PALVO_KORAX::MetodoComunicacao* padrao) {
  Chave<PALVO_KORAX::MetodoComunicacao> chave("METODO_DE_COMUNICACAO", campo, padrao);
  // result dropped: whether the file had the key; the field holds its value
  // or its default either way.
  (void)ProcessarChave(secao, chave, true);
}

void INIFileBase::ChaveInteiroSecaoAtual(const char* nome, int* campo, const int* padrao,
                                         const int* minimo, const int* maximo) {
  ChaveInteiro(secaoAtual_, nome, campo, padrao, minimo, maximo, true);
}

void INIFileBase::ChaveTextoSecaoAtual(const char* nome, std::string* campo,
                                       const std::string* padrao, bool gravar) {
  ChaveTexto(secaoAtual_, nome, campo, padrao, gravar);
}

void INIFileBase::ChaveLogicoSecaoAtual(const char* nome, bool* campo, const bool* padrao) {
  ChaveLogico(secaoAtual_, nome, campo, padrao);
}

}  // namespace Misc::ArquivoINI
