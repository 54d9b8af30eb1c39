/*
 * Implements the wrapper's dispatch. Invoke finds the member by name, sets the thread's connection
 * id and the module's Tag, closes the module's first connection and makes its SQL stores re-apply
 * their texts. It then runs the member and follows it with the cleanup steps: transaction report
 * and rollback, tuning row removal, MTS deactivation and closing the data sets. After them it
 * rethrows the member's error, or else the first cleanup error. Factories live in a process-wide
 * map keyed by the module's dynamic type under a mutex. A module and its wrapper point at each
 * other, and each destructor clears the other's pointer.
 */
#include "jov/automation/VCLCom.hpp"

#include <map>
#include <memory>
#include <optional>
#include <typeinfo>

#include "jov/configuration/Srv_Registro.hpp"
#include "jov/automation/VCLComCliente.hpp"
#include "jov/automation/VCLComMonitor.hpp"
#include "jov/automation/VCLComRelatorio.hpp"
#include "jov/automation/VCLComTuning.hpp"
#include "jov/database/XDb.hpp"
#include "jov/database/XSqlStorage.hpp"
#include "platform/data/SqlText.hpp"
#include "platform/thread/ThreadSafety.hpp"

namespace jov {

using platform::component::Component;
using platform::component::Variant;

namespace {

// Longest method name kept in the call record: a 40-character name is cut to its first 30.
constexpr std::size_t kTamanhoNomeMetodo = 30;

// Components are scanned by index, so a module with several connections uses only the
// lowest-indexed one; null when it has none.
[[nodiscard]] TXConnection* PrimeiraConexao(const Component& modulo) {
  for (std::size_t i = 0; i < modulo.ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TXConnection*>(&modulo.Components(i))) return c;
  return nullptr;
}

// The stores are told by their class, as the class library names it: a
// class derived from the store is not one.
void ReaplicarTextos(const Component& modulo) {
  for (std::size_t i = 0; i < modulo.ComponentCount(); ++i) {
    Component& c = modulo.Components(i);
    if (typeid(c) == typeid(TXSqlStorage)) static_cast<TXSqlStorage&>(c).Dispatch(kMensagemReaplicar);
  }
}

// From the last: closing one leaves the places of those before it.
void FecharDataSets(TXConnection& conexao) {
  // The i-- > 0 form counts down without unsigned underflow: with 3 data sets it closes 2, then 1,
  // then 0, and with none it does nothing.
  for (std::size_t i = conexao.DataSetCount(); i-- > 0;) {
    Component& ds = conexao.DataSets(i);
    // Through the query that owns it, so that the query knows it is closed.
    if (auto* q = dynamic_cast<TXQuery*>(ds.Owner())) q->Close();
    else static_cast<platform::data::DbDataSet&>(ds).Close();
  }
}

void Silenciar(const platform::component::NotifyEvent& evento, Component& sender) {
  try {
    if (evento) evento(sender);
  } catch (...) {
    // The activation events of a transactional module never fail a call.
  }
}

// Clears the thread's connection id on every way out of a call.
struct FimDaChamada {
  ~FimDaChamada() { LimparIdConexaoThread(); }
};

struct Fabricas {
  platform::Mutex mutex;
  std::map<std::type_index, TComClassFactory> porClasse GUARDED_BY(mutex);
};
[[nodiscard]] Fabricas& TodasAsFabricas() {
  static Fabricas f;
  return f;
}

}  // namespace

TAutoDataModule::~TAutoDataModule() {
  if (vclComObject_) vclComObject_->component_ = nullptr;
}

TVCLAutoObject::TVCLAutoObject(const TComClassFactory& factory, TAutoDataModule* component, AmbienteVCLCom& ambiente)
    : factory_(factory), ambiente_(ambiente), component_(component) {
  Initialize();
}

TVCLAutoObject::~TVCLAutoObject() {
  if (component_) component_->vclComObject_ = nullptr;
}

void TVCLAutoObject::Initialize() {
  // The regional settings the members rely on (dd/mm/yyyy, "/") are those of
  // the component layer already.
  if (!component_) {
    std::string bugReport;
    // A create that returns null counts as a failed attempt, through EAutomacao, and is retried
    // like a thrown error.
    for (int tentativa = 1;; ++tentativa) {
      try {
        owned_ = factory_.create ? factory_.create() : nullptr;
        if (!owned_) throw EAutomacao(std::string(kSemComponente));
        break;
      } catch (const std::exception& e) {
        if (tentativa == 1) bugReport = GravarBugReport(ambiente_, factory_.className, e);
        if (tentativa == kTentativasCriacao)
          std::throw_with_nested(EAutomacao(std::string(e.what()) + std::string(kBugReportEm) + bugReport));
        if (tentativa > 1) ambiente_.Pausar(kPausaCriacao);
      }
    }
    // component_ borrows from owned_, which lives as long as the wrapper.
    component_ = owned_.get();
  }
  component_->vclComObject_ = this;
}

TAutoDataModule& TVCLAutoObject::Module() const {
  if (!component_) throw EAutomacao(std::string(kSemComponente));
  return *component_;
}

Variant TVCLAutoObject::Invoke(std::string_view method, std::vector<Variant> args) {
  TAutoDataModule& modulo = Module();
  const TAutoMethod* membro = nullptr;
  for (const TAutoMethod& m : modulo.Methods())
    if (platform::data::SameText(m.name, method)) membro = &m;
  if (!membro) throw EAutomacao(std::string(kNomeDesconhecido) + std::string(method));

  // 1. and 2.
  const InformacaoCliente cliente = TirarInformacaoCliente(args);
  // Declared before the id is set, so the id is cleared on every exit, including when the member
  // or a cleanup step throws.
  const FimDaChamada fim;
  if (cliente.Tipo() == TipoCliente::OperadorConexao) DefinirIdConexaoThread(cliente.Campo(CampoCliente::IdConexao));
  // 3.
  modulo.Tag = membro->dispId;
  // 4.
  TXConnection* conexao = PrimeiraConexao(modulo);
  RegistroChamada registro;
  std::unique_ptr<TExecuteEvent> evento;
  if (conexao) {
    conexao->SwitchConnectionId("");
    const bool operador = cliente.Tipo() == TipoCliente::Operador || cliente.Tipo() == TipoCliente::OperadorConexao;
    registro.maquina = cliente.Campo(CampoCliente::Maquina);
    registro.aplicacao = cliente.Campo(CampoCliente::Aplicacao);
    registro.operador = operador ? std::string(cliente.Campo(CampoCliente::Operador)) : std::string();
    // A caller not identified as an operator gets no operator name and the fixed
    // kMetodoNaoIdentificado text instead of the method name.
    registro.metodo = operador ? std::string(membro->name.substr(0, kTamanhoNomeMetodo)) : std::string(kMetodoNaoIdentificado);
    registro.modulo = conexao->Owner() ? conexao->Owner()->Name() : std::string();
    evento = std::make_unique<TExecuteEvent>(ambiente_, *conexao, registro);
    // 5.
    if (conexao->Connected()) conexao->SetConnected(false);
  }
  // 6.
  ReaplicarTextos(modulo);
  // 7.
  auto* mts = dynamic_cast<TMtsDataModule*>(&modulo);
  // Activation, and the matching deactivation at step 11, happen only for an MTS module whose
  // connection is closed after step 5.
  const bool desativar = conexao && !conexao->Connected() && mts;
  if (desativar) Silenciar(mts->OnActivate, *mts);
  // 8.
  const bool tuning = conexao && ambiente_.TunningID() == 1 && !cliente.Vazia() &&
                      InserirLinhaTuning(*conexao, LinhaTuning{cliente, registro, ambiente_.Arquivos().nomeModulo,
                                                               membro->dispId});
  // 9.
  if (mts) mts->ObjectContext().SetComplete();
  // 10.
  Variant resultado;
  // The member's failure and the first cleanup failure are kept apart so that the member's own
  // error takes precedence.
  std::exception_ptr falhaMembro, falhaLimpeza;
  try {
    resultado = membro->run(modulo, args);
  } catch (...) {
    falhaMembro = std::current_exception();
  }
  // Runs one cleanup step, records only the first failure, and lets the later steps still run.
  auto guardar = [&](auto&& passo) {
    try {
      passo();
    } catch (...) {
      if (!falhaLimpeza) falhaLimpeza = std::current_exception();
    }
  };
  if (conexao && conexao->InTransaction()) {
    // result dropped: where the entry went; a failure to write it throws
    guardar([&] { (void)GravarRelatorioTransacao(ambiente_, registro); });
    // Rolled back even when the report could not be written: the open
    // transaction holds its locks until it ends.
    guardar([&] { conexao->Rollback(); });
  }
  // The row is removed only when step 8 inserted it.
  if (tuning) RemoverLinhaTuning(*conexao, cliente.Tipo());
  // 11.
  if (desativar) Silenciar(mts->OnDeactivate, *mts);
  // 12.
  if (conexao) guardar([&] { FecharDataSets(*conexao); });
  // 13. (the thread's connection id by `fim`)
  evento.reset();
  // Precedence: the member's error first, then the first cleanup error, and only then the result.
  if (falhaMembro) std::rethrow_exception(falhaMembro);
  if (falhaLimpeza) std::rethrow_exception(falhaLimpeza);
  return resultado;
}

void RegisterComClassFactory(std::type_index moduleClass, TComClassFactory factory) {
  Fabricas& f = TodasAsFabricas();
  const platform::LockGuard lock(f.mutex);
  // A second registration for the same class replaces the first.
  f.porClasse.insert_or_assign(moduleClass, std::move(factory));
}

std::unique_ptr<TVCLAutoObject> CreateVCLComObject(TAutoDataModule& component, AmbienteVCLCom& ambiente) {
  std::optional<TComClassFactory> fabrica;
  {
    Fabricas& f = TodasAsFabricas();
    const platform::LockGuard lock(f.mutex);
    // The lookup uses the dynamic type, so a subclass with no registration of its own finds no
    // factory.
    if (auto it = f.porClasse.find(typeid(component)); it != f.porClasse.end()) fabrica = it->second;
  }
  if (!fabrica) throw EAutomacao(std::string(kSemFabrica) + NomeDaClasse(typeid(component)));
  // The factory was copied out under the lock, so the wrapper is built without holding the
  // registry mutex.
  return std::make_unique<TVCLAutoObject>(*fabrica, &component, ambiente);
}

}  // namespace jov
