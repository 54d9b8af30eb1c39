#pragma once
// Builds a data module the way its form resource was streamed in: every
// component is created and its properties set while it is Loading and
// Reading; links to other components are given by name and resolved once
// all exist; then Loaded runs on the module and on every component in
// creation order.
//
//   class TdtmExemplo : public Component {
//    public:
//     explicit TdtmExemplo(Component* owner) : Component(owner) {
//       FormBuilder form(*this);
//       auto& con = form.Add<TXConnection>("netExemplo");
//       auto& qry = form.Add<TXQuery>("adqExemplo");
//       qry.SQL().SetText("SELECT ...");
//       form.Link<TXConnection>("netExemplo", [&](TXConnection* c) { qry.SetConnection(c); });
//       form.Finish();   // links, then Loaded: module first, then con, qry
//     }
//   };
//
// A link that names no component, or one of another class, raises
// ComponentError "Referência não resolvida 'NAME'" or "A referência 'NAME'
// não é da classe esperada" from Finish. When building fails, the components
// made so far stay owned by the module and are freed with it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/Component.hpp"

namespace platform::component {

class FormBuilder {
 public:
  explicit FormBuilder(Component& root);
  FormBuilder(const FormBuilder&) = delete;
  FormBuilder& operator=(const FormBuilder&) = delete;

  // A component owned by the module, named, in the loading state.
  template <class T, class... Args>
  [[nodiscard]] T& Add(std::string_view name, Args&&... args) {
    return AddOwned<T>(root_, name, std::forward<Args>(args)...);
  }
  // The same, owned by another component of the module (a persistent field
  // under its query, for instance).
  template <class T, class... Args>
  [[nodiscard]] T& AddOwned(Component& owner, std::string_view name, Args&&... args) {
    T& c = Create<T>(owner, std::forward<Args>(args)...);
    c.BeginLoading();
    c.SetName(name);
    loaded_.push_back(&c);
    return c;
  }

  // A link set by name once every component exists; path as in
  // FindComponentPath ("adqArqEmpresa.Query").
  template <class T>
  void Link(std::string path, std::function<void(T*)> set) {
    links_.push_back(Pending{std::move(path), [set = std::move(set)](Component* c) {
                               T* typed = dynamic_cast<T*>(c);
                               if (!typed) return false;
                               set(typed);
                               return true;
                             }});
  }

  // Ends reading, resolves the links in the order given, then runs Loaded
  // on the module and on each added component in order.
  void Finish();

 private:
  struct Pending {
    std::string path;
    std::function<bool(Component*)> set;
  };
  Component& root_;
  std::vector<Component*> loaded_;  // the module first
  std::vector<Pending> links_;
  bool finished_ = false;
};

}  // namespace platform::component
