#pragma once
// The component: the unit a data module is built of. A component has an
// owner, which destroys it, a name unique among its owner's components, and
// the components it owns in creation order.
//
// Ownership: a component created with an owner belongs to that owner, which
// deletes it when it is destroyed (last created first). Create such
// components with Create<T>(owner, ...), and hold a component without an
// owner in a ComponentPtr (MakeComponent<T>(...)). Deleting an owned
// component earlier is allowed: it leaves its owner's list.
//
// Notifications: when a component joins or leaves an owner, the owner and
// everything it owns (recursively) get Notification(component, Insert or
// Remove); a component that asked FreeNotification(other) is told
// Notification(other, Remove) when other is destroyed, whoever owns either.
// A receiver compares addresses and clears its links; it must not call into
// the component it is told about, which may be half built or half gone.
//
// States: Loading from the start of building a data module until the
// component's Loaded; Reading while its properties are set by the builder;
// Destroying from the start of its destruction; Designing never at run time.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::component {

class ComponentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ComponentState : std::uint8_t { Loading = 1, Reading = 2, Destroying = 4, Designing = 8 };
enum class Operation { Insert, Remove };

class Component;
using NotifyEvent = std::function<void(Component& sender)>;

class Component {
 public:
  explicit Component(Component* owner);
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  [[nodiscard]] const std::string& Name() const { return name_; }
  // A name is empty or an identifier (letters, digits and "_", not starting
  // with a digit), unique without regard to ASCII case among the owner's
  // components. ComponentError "O nome de componente 'X' não é um
  // identificador válido" or "Já existe um componente chamado X".
  void SetName(std::string_view name);

  [[nodiscard]] Component* Owner() const { return owner_; }
  [[nodiscard]] std::size_t ComponentCount() const { return components_.size(); }
  [[nodiscard]] Component& Components(std::size_t index) const { return *components_.at(index); }
  // An owned component by name, without regard to ASCII case; nullptr when none.
  [[nodiscard]] Component* FindComponent(std::string_view name) const;

  // Moves a component from its owner (if any) to this one.
  void InsertComponent(Component& component);
  void RemoveComponent(Component& component);

  void FreeNotification(Component& other);
  void RemoveFreeNotification(Component& other);

  [[nodiscard]] bool Has(ComponentState state) const { return (state_ & static_cast<std::uint8_t>(state)) != 0; }
  [[nodiscard]] bool Loading() const { return Has(ComponentState::Loading); }
  [[nodiscard]] bool Reading() const { return Has(ComponentState::Reading); }
  [[nodiscard]] bool Destroying() const { return Has(ComponentState::Destroying); }
  [[nodiscard]] bool Designing() const { return Has(ComponentState::Designing); }
  void SetDesigning(bool designing);

  // Called by the data-module builder: Loading and Reading on, then Reading
  // off when every property is set, then Loaded.
  void BeginLoading();
  void EndReading();
  // After building: the properties are all set and the links resolved.
  // Overrides call the base last-to-clear Loading, or first; either way
  // Loading is off once it returns.
  virtual void Loaded();

  // Marks this component and everything it owns Destroying and tells those
  // that asked for a free notification; the deleter of ComponentPtr and an
  // owner call it before deleting, so receivers still see a whole object.
  void BeginDestroy();

 protected:
  // Default: forgets a removed component it asked to be told about, then
  // passes the notification to every owned component.
  virtual void Notification(Component& component, Operation operation);

 private:
  void SetState(ComponentState state, bool on);
  void DestroyComponents();

  Component* owner_ = nullptr;
  std::string name_;
  std::vector<Component*> components_;  // owned; deleted by this component
  std::vector<Component*> freeNotifies_;  // both ways: who asked and whom we asked
  std::uint8_t state_ = 0;
  bool destroyBegun_ = false;
};

struct ComponentDeleter {
  void operator()(Component* c) const {
    c->BeginDestroy();
    delete c;
  }
};

template <class T>
using ComponentPtr = std::unique_ptr<T, ComponentDeleter>;

// A component without an owner.
template <class T, class... Args>
[[nodiscard]] ComponentPtr<T> MakeComponent(Args&&... args) {
  return ComponentPtr<T>(new T(nullptr, std::forward<Args>(args)...));
}

// A component owned (and later deleted) by owner.
template <class T, class... Args>
[[nodiscard]] T& Create(Component& owner, Args&&... args) {
  return *new T(&owner, std::forward<Args>(args)...);
}

// The component at a dotted path below root: "adqArqEmpresa" or
// "adqArqEmpresa.Query"; the first part may also name root itself.
[[nodiscard]] Component* FindComponentPath(Component& root, std::string_view path);

}  // namespace platform::component
