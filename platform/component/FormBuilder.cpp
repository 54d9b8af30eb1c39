/*
 * Finishes a FormBuilder's build in three passes over its components: EndReading on all, the named
 * links, then Loaded.
 */
#include "platform/component/FormBuilder.hpp"

namespace platform::component {

FormBuilder::FormBuilder(Component& root) : root_(root) {
  root_.BeginLoading();
  loaded_.push_back(&root_);
}

void FormBuilder::Finish() {
  // A repeated call does nothing, even after a failed link, whose exception skips Loaded.
  if (finished_) return;
  finished_ = true;
  for (Component* c : loaded_) c->EndReading();
  for (const Pending& link : links_) {
    Component* target = FindComponentPath(root_, link.path);
    if (!target) throw ComponentError("Refer\xEAncia n\xE3o resolvida '" + link.path + "'");
    if (!link.set(target)) throw ComponentError("A refer\xEAncia '" + link.path + "' n\xE3o \xE9 da classe esperada");
  }
  for (Component* c : loaded_) c->Loaded();
}

}  // namespace platform::component
