/*
 * Keeps components in an owner tree. The constructor joins an owner through InsertComponent.
 * Destruction first marks the whole subtree through BeginDestroy, which also clears
 * free-notification links. It then deletes owned children last-created first and finally leaves
 * its own owner's list. Names are checked as identifiers and compared ignoring ASCII case among
 * siblings. Insert and Remove notifications run from the owner down through everything it owns,
 * and FindComponentPath walks dotted names from a root.
 */
#include "platform/component/Component.hpp"

#include <algorithm>

namespace platform::component {

namespace {

// Only ASCII a–z are folded, so accented Latin-1 bytes compare exactly.
[[nodiscard]] char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

[[nodiscard]] bool SameName(std::string_view a, std::string_view b) {
  // Sizes are compared first so std::equal never reads past b; "Query" and "QUERY" match.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

// Empty is rejected here; SetName lets an empty name through before calling this. "_a1" passes and
// "1a" fails.
[[nodiscard]] bool IsIdentifier(std::string_view s) {
  if (s.empty()) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(s[0])) return false;
  return std::all_of(s.begin() + 1, s.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

}  // namespace

Component::Component(Component* owner) {
  if (owner) owner->InsertComponent(*this);
}

Component::~Component() {
  BeginDestroy();
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(*this);
}

void Component::SetName(std::string_view name) {
  // The exact comparison returns early only for an identical name; a case-only change such as
  // "query" to "Query" goes on and is accepted, because the sibling found is this component
  // itself.
  if (SameName(name, name_) && name == name_) return;
  if (!name.empty() && !IsIdentifier(name))
    throw ComponentError("O nome de componente '" + std::string(name) + "' n\xE3o \xE9 um identificador v\xE1lido");
  // A component without an owner skips the uniqueness check; InsertComponent checks its name when
  // it joins an owner.
  if (owner_ && !name.empty()) {
    Component* other = owner_->FindComponent(name);
    if (other && other != this) throw ComponentError("J\xE1 existe um componente chamado " + std::string(name));
  }
  name_ = std::string(name);
}

Component* Component::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (Component* c : components_)
    if (SameName(c->name_, name)) return c;
  return nullptr;
}

void Component::InsertComponent(Component& component) {
  // Inserting into the current owner again does nothing, so the list never holds a component
  // twice.
  if (component.owner_ == this) return;
  // The clash is checked before leaving the old owner, so a throw leaves the component where it
  // was.
  if (!component.name_.empty() && FindComponent(component.name_))
    throw ComponentError("J\xE1 existe um componente chamado " + component.name_);
  if (component.owner_) component.owner_->RemoveComponent(component);
  components_.push_back(&component);
  component.owner_ = this;
  Notification(component, Operation::Insert);
}

// A component not in the list is ignored, so a second removal, as from a destructor after
// DestroyComponents, does nothing.
void Component::RemoveComponent(Component& component) {
  auto it = std::find(components_.begin(), components_.end(), &component);
  if (it == components_.end()) return;
  Notification(component, Operation::Remove);
  // The notification may have changed the list; look again.
  it = std::find(components_.begin(), components_.end(), &component);
  if (it != components_.end()) components_.erase(it);
  component.owner_ = nullptr;
}

void Component::Notification(Component& component, Operation operation) {
  // Only this side's link is dropped, so a later BeginDestroy of this component no longer notifies
  // the removed one.
  if (operation == Operation::Remove) std::erase(freeNotifies_, &component);
  // By index: a receiver may free components of its own.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c != &component) c->Notification(component, operation);
  }
}

// Links are kept on both sides so whichever is destroyed first can erase itself from the other;
// the finds keep each link single.
void Component::FreeNotification(Component& other) {
  if (&other == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), &other) == freeNotifies_.end())
    freeNotifies_.push_back(&other);
  if (std::find(other.freeNotifies_.begin(), other.freeNotifies_.end(), this) == other.freeNotifies_.end())
    other.freeNotifies_.push_back(this);
}

void Component::RemoveFreeNotification(Component& other) {
  std::erase(freeNotifies_, &other);
  std::erase(other.freeNotifies_, this);
}

void Component::SetState(ComponentState state, bool on) {
  const auto bit = static_cast<std::uint8_t>(state);
  // For example, with state_ 3 (Loading and Reading), clearing Reading (2) leaves 1.
  state_ = on ? static_cast<std::uint8_t>(state_ | bit) : static_cast<std::uint8_t>(state_ & ~bit);
}

void Component::SetDesigning(bool designing) {
  SetState(ComponentState::Designing, designing);
  for (Component* c : components_) c->SetDesigning(designing);
}

void Component::BeginLoading() {
  SetState(ComponentState::Loading, true);
  SetState(ComponentState::Reading, true);
}

void Component::EndReading() { SetState(ComponentState::Reading, false); }

void Component::Loaded() { SetState(ComponentState::Loading, false); }

void Component::BeginDestroy() {
  // The deleter, DestroyComponents and the destructor all call this, so the guard makes it run
  // once.
  if (destroyBegun_) return;
  destroyBegun_ = true;
  SetState(ComponentState::Destroying, true);
  for (Component* c : components_) c->BeginDestroy();
  // Everyone linked by a free notification forgets this component.
  while (!freeNotifies_.empty()) {
    // The link is popped and erased on the other side before notifying, so the receiver's own
    // Remove handling finds nothing left to erase.
    Component* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    std::erase(other->freeNotifies_, this);
    other->Notification(*this, Operation::Remove);
  }
}

void Component::DestroyComponents() {
  // BeginDestroy runs before removal so Remove receivers see the child Destroying. RemoveComponent
  // clears the child's owner_, so its destructor does not look for this owner again.
  while (!components_.empty()) {
    Component* c = components_.back();
    c->BeginDestroy();
    RemoveComponent(*c);
    delete c;
  }
}

Component* FindComponentPath(Component& root, std::string_view path) {
  Component* current = &root;
  bool first = true;
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    const std::string_view part = path.substr(0, dot);
    Component* next = current->FindComponent(part);
    // Owned components take precedence over root's own name. With root "dm" and child "Query",
    // both "Query" and "dm.Query" give the child.
    if (!next && first && SameName(part, root.Name())) next = &root;
    if (!next) return nullptr;
    current = next;
    first = false;
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  // The loop leaves first true only for an empty path, which gives nullptr; "dm" alone gives root.
  return current == &root && first ? nullptr : current;
}

}  // namespace platform::component
