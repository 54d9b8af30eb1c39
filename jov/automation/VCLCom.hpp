#pragma once
// The automation object wrapper: TVCLAutoObject puts a data module behind a
// dispatch entry, Invoke (a method name and the arguments in call order),
// and adds the services a point-of-sale client expects of each call:
//
//   Invoke(method, arguments)
//     1  client identification taken from the arguments ("«#»", "«$»")
//     2  kind 5: the thread's connection id from the identification
//     3  dispatch id into the data module's Tag
//     4  first TXConnection: engine for the thread's id; call record and
//        SQL monitor (TExecuteEvent)
//     5  connection closed            6  SQL stores re-apply their texts
//     7  MTS module: activation       8  tuning row (TunningID 1, client known)
//     9  MTS module: work complete   10  the member runs; then an open
//        transaction is reported and rolled back, the tuning row deleted
//    11  MTS module: deactivation    12  open data sets closed
//    13  monitor freed, thread's connection id cleared; the result returned
//
// Steps 10 to 13 run whatever the member did. The member's own error is
// raised after them; when the member succeeded, a failure of the
// pending-transaction report or of the rollback is raised instead.
//
// A data module reached this way derives from TAutoDataModule and lists its
// members in a table of TAutoMethod rows. No export of the library reaches
// the wrapper; a host that links the units drives it directly.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "jov/automation/VCLComAmbiente.hpp"
#include "platform/component/Component.hpp"
#include "platform/component/Variant.hpp"

namespace jov {

class TAutoDataModule;
class TVCLAutoObject;

// One member of a data module's automation interface.
struct TAutoMethod {
  std::int32_t dispId;
  std::string_view name;
  platform::component::Variant (*run)(TAutoDataModule& module, std::span<const platform::component::Variant> args);
};

// A data module that can be wrapped: its member table, the Tag that holds
// the dispatch id of the running call, and the link to its wrapper.
class TAutoDataModule : public platform::component::Component {
 public:
  using Component::Component;
  ~TAutoDataModule() override;
  [[nodiscard]] virtual std::span<const TAutoMethod> Methods() const = 0;

  std::int32_t Tag = 0;
  [[nodiscard]] TVCLAutoObject* VCLComObject() const { return vclComObject_; }

 private:
  friend class TVCLAutoObject;
  TVCLAutoObject* vclComObject_ = nullptr;  // not owned
};

// The object context of a transactional data module: told when the work of
// a call is complete.
class TObjectContext {
 public:
  void SetComplete() { ++completions_; }
  [[nodiscard]] int Completions() const { return completions_; }

 private:
  int completions_ = 0;
};

// A data module run under a transaction server: activated before each call
// and deactivated after it.
class TMtsDataModule : public TAutoDataModule {
 public:
  using TAutoDataModule::TAutoDataModule;
  platform::component::NotifyEvent OnActivate, OnDeactivate;
  [[nodiscard]] TObjectContext& ObjectContext() { return objectContext_; }

 private:
  TObjectContext objectContext_;
};

// The class factory of one data module class: its COM class name and how to
// make one. Creation failures are exceptions.
struct TComClassFactory {
  std::string className;
  std::function<platform::component::ComponentPtr<TAutoDataModule>()> create;
};

// Errors of the wrapper itself, with fixed texts.
class EAutomacao : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// "Nome desconhecido: " and the method name.
inline constexpr std::string_view kNomeDesconhecido = "Nome desconhecido: ";
// The wrapped data module was freed before its wrapper.
inline constexpr std::string_view kSemComponente = "Objeto de automa\xE7\xE3o sem data module";
// Follows the last creation error: where its bug report is.
inline constexpr std::string_view kBugReportEm = "\r\nRelat\xF3rio de erro: ";
// "Nenhuma fábrica de automação registrada para " and the class.
inline constexpr std::string_view kSemFabrica = "Nenhuma f\xE1" "brica de automa\xE7\xE3o registrada para ";

inline constexpr int kTentativasCriacao = 5;
inline constexpr std::chrono::milliseconds kPausaCriacao{1000};

class TVCLAutoObject {
 public:
  // Wraps `component` (borrowed), or, when it is null, creates one of the
  // factory's class, owned by the object: up to five attempts, a bug
  // report after the first failure, a pause of one second after the
  // second, third and fourth; the fifth failure is raised with the bug
  // report's place added to its message. A failure that is not a
  // std::exception is raised at once.
  TVCLAutoObject(const TComClassFactory& factory, TAutoDataModule* component,
                 AmbienteVCLCom& ambiente = AmbientePadrao());
  virtual ~TVCLAutoObject();
  TVCLAutoObject(const TVCLAutoObject&) = delete;
  TVCLAutoObject& operator=(const TVCLAutoObject&) = delete;

  // The member of that name (ASCII case ignored) with the arguments in call
  // order; EAutomacao kNomeDesconhecido when the module has no such member.
  [[nodiscard]] platform::component::Variant Invoke(std::string_view method, std::vector<platform::component::Variant> args);

  // The interface from the object itself, else from the wrapped component.
  template <class I>
  [[nodiscard]] I* ObjQueryInterface() {
    if (auto* own = dynamic_cast<I*>(this)) return own;
    return dynamic_cast<I*>(component_);
  }

  [[nodiscard]] TAutoDataModule* Component() const { return component_; }
  [[nodiscard]] const TComClassFactory& Factory() const { return factory_; }

 private:
  friend class TAutoDataModule;
  void Initialize();
  [[nodiscard]] TAutoDataModule& Module() const;

  TComClassFactory factory_;
  AmbienteVCLCom& ambiente_;
  TAutoDataModule* component_ = nullptr;
  platform::component::ComponentPtr<TAutoDataModule> owned_;  // when the object made it
};

// The class library's hook: registers the factory of a data module class,
// and creates the wrapper of a component with the factory registered for
// its class (EAutomacao kSemFabrica when there is none).
void RegisterComClassFactory(std::type_index moduleClass, TComClassFactory factory);
[[nodiscard]] std::unique_ptr<TVCLAutoObject> CreateVCLComObject(TAutoDataModule& component,
                                                   AmbienteVCLCom& ambiente = AmbientePadrao());

}  // namespace jov
