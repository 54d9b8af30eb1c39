// Components: ownership, names, notifications, destruction order, and
// building a data module with FormBuilder.

#include "platform/component/Component.hpp"

#include <gtest/gtest.h>

#include "platform/component/FormBuilder.hpp"

namespace platform::component {
namespace {

// Writes what happens to it into a shared journal.
class Probe : public Component {
 public:
  // Probe stores a reference to the journal, so the vector must outlive every Probe that writes to
  // it. Each test declares its journal before any component, which makes it the last thing
  // destroyed.
  Probe(Component* owner, std::vector<std::string>& journal) : Component(owner), journal_(journal) {}
  // Each entry records whether Destroying() is already set when the destructor body runs. The
  // destruction tests expect it on the owner and on every component freed with it or alone.
  ~Probe() override { journal_.push_back("~" + Name() + (Destroying() ? " destroying" : "")); }
  void Loaded() override {
    // Loaded records the Loading() and Reading() flags as they are at that moment. The FormBuilder
    // test expects "loading" but never "reading", so reading is over before any Loaded call, while
    // loading still holds.
    journal_.push_back("Loaded " + Name() + (Loading() ? " loading" : "") + (Reading() ? " reading" : ""));
    // Chains to the base so its own handling of Loaded still runs after the journal entry.
    Component::Loaded();
  }
  Probe* link = nullptr;  // a link to another component, cleared on its removal

 protected:
  // Reached for every notification the component gets, including the free notifications it asked
  // for on components with another owner.
  void Notification(Component& c, Operation op) override {
    // Only a removal of the very component held in link clears it; any other operation or
    // component falls through untouched.
    if (op == Operation::Remove && &c == link) {
      link = nullptr;
      journal_.push_back(Name() + " unlinked");
    }
    // Forwarded to the base so its notification handling still runs after link is cleared.
    Component::Notification(c, op);
  }

 private:
  std::vector<std::string>& journal_;
};

TEST(Component, OwnershipNamesAndLookup) {
  std::vector<std::string> j;
  // MakeComponent returns an owning handle, which is reset or read through get() later. Create
  // returns a reference whose component belongs to the given owner.
  auto root = MakeComponent<Probe>(j);
  root->SetName("dtmTeste");
  Probe& a = Create<Probe>(*root, j);
  a.SetName("adqArq");
  Probe& b = Create<Probe>(*root, j);
  Probe& inner = Create<Probe>(a, j);
  inner.SetName("Query");
  // Only direct children count: inner belongs to a, so root has two.
  EXPECT_EQ(root->ComponentCount(), 2u);
  // Children are indexed in creation order; b was created second, so it sits at index 1.
  EXPECT_EQ(&root->Components(1), &b);
  // Name lookup ignores letter case. An empty name finds nothing, even though b is still unnamed
  // here.
  EXPECT_EQ(root->FindComponent("ADQARQ"), &a);
  EXPECT_EQ(root->FindComponent(""), nullptr);
  // Paths split on dots and match each part without regard to case. The first part may be the
  // root's own name, as in "dtmTeste.adqArq", or one of its children.
  EXPECT_EQ(FindComponentPath(*root, "adqArq.query"), &inner);
  EXPECT_EQ(FindComponentPath(*root, "dtmTeste.adqArq"), &a);
  // A part that matches nothing yields nullptr rather than an exception.
  EXPECT_EQ(FindComponentPath(*root, "adqArq.None"), nullptr);

  struct Case {
    const char* name;
    const char* error;
  };
  // In order: a duplicate that differs only in case, then names that are not identifiers because
  // of a leading digit, a dot or a space. Each must throw ComponentError with exactly this text.
  const Case cases[] = {{"AdqArq", "J\xE1 existe um componente chamado AdqArq"},
                        {"1abc", "O nome de componente '1abc' n\xE3o \xE9 um identificador v\xE1lido"},
                        {"a.b", "O nome de componente 'a.b' n\xE3o \xE9 um identificador v\xE1lido"},
                        {"a b", "O nome de componente 'a b' n\xE3o \xE9 um identificador v\xE1lido"}};
  for (const Case& c : cases) {
    try {
      b.SetName(c.name);
      // Reached only when SetName accepted a name it should have refused.
      ADD_FAILURE() << c.name;
    } catch (const ComponentError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  // A leading underscore and later digits make a valid identifier.
  b.SetName("_b2");
  a.SetName("ADQARQ");  // its own name in other letters
  EXPECT_EQ(a.Name(), "ADQARQ");
  Probe& other = Create<Probe>(*root, j);
  EXPECT_NO_THROW(other.SetName(""));  // any number of unnamed components
}

TEST(Component, DestructionOrderAndFreeNotification) {
  std::vector<std::string> j;
  auto root = MakeComponent<Probe>(j);
  root->SetName("root");
  Probe& a = Create<Probe>(*root, j);
  a.SetName("a");
  Probe& b = Create<Probe>(*root, j);
  b.SetName("b");
  Probe& inner = Create<Probe>(a, j);
  inner.SetName("inner");
  // b links to a component owned elsewhere: only a free notification tells it.
  b.link = &inner;
  // inner is owned by a, not by b, so without this registration b would keep a dangling link.
  b.FreeNotification(inner);
  auto loose = MakeComponent<Probe>(j);
  loose->SetName("loose");
  // loose has no owner and outlives root, so its link to a can only be cleared through the free
  // notification below.
  loose->link = &a;
  loose->FreeNotification(a);

  // Every link is cleared before any destructor runs; then the module's own
  // destructor, then what it owns, the last created first.
  root.reset();
  // Both links are cleared first, then root's own destructor entry appears. Its children follow in
  // reverse creation order: b before a, and inner after a because it goes with its owner.
  EXPECT_EQ(j, (std::vector<std::string>{"b unlinked", "loose unlinked", "~root destroying", "~b destroying",
                                         "~a destroying", "~inner destroying"}));
  // loose survives root, and its link is null instead of pointing at the freed a.
  EXPECT_EQ(loose->link, nullptr);
}

TEST(Component, SiblingsHearOfRemovalAndEarlyDelete) {
  std::vector<std::string> j;
  auto root = MakeComponent<Probe>(j);
  Probe& a = Create<Probe>(*root, j);
  a.SetName("a");
  Probe* b = &Create<Probe>(*root, j);
  b->SetName("b");
  a.link = b;
  // Deleting an owned component directly takes it out of its owner's list. The journal shows b's
  // destructor entry before a hears of the removal.
  ComponentDeleter()(b);  // an owned component freed early leaves its owner
  EXPECT_EQ(root->ComponentCount(), 1u);
  EXPECT_EQ(a.link, nullptr);
  EXPECT_EQ(j, (std::vector<std::string>{"~b destroying", "a unlinked"}));

  // Moving a component to another owner.
  auto other = MakeComponent<Probe>(j);
  // Inserting into another owner takes a out of root's list and sets its owner.
  other->InsertComponent(a);
  EXPECT_EQ(root->ComponentCount(), 0u);
  EXPECT_EQ(a.Owner(), other.get());
}

TEST(Component, FormBuilderSetsThenLinksThenLoads) {
  std::vector<std::string> j;
  auto root = MakeComponent<Probe>(j);
  root->SetName("dtmJOV");
  {
    // The builder lives in its own block, so it is gone before the journal is checked below.
    FormBuilder form(*root);
    // Add creates a named component owned by the module; AddOwned below names a different owner
    // explicitly.
    Probe& con = form.Add<Probe>("netJOV", j);
    Probe& qry = form.Add<Probe>("adqArqEmpresa", j);
    Probe& inner = form.AddOwned<Probe>(qry, "Query", j);
    Probe& dsp = form.Add<Probe>("dspArqEmpresa", j);
    // While the form is being built, its components report both loading and reading.
    EXPECT_TRUE(con.Loading() && con.Reading());
    // Links are not resolved here. Each callback runs at Finish with the component found at the
    // path and checked against the requested type.
    form.Link<Probe>("netJOV", [&](Probe* c) { qry.link = c; });
    form.Link<Probe>("adqArqEmpresa.Query", [&](Probe* c) { dsp.link = c; });
    // Finish resolves the links, then calls Loaded on the module and each added component in the
    // order they were added, including inner, which is owned by qry.
    form.Finish();
    EXPECT_EQ(qry.link, &con);
    EXPECT_EQ(dsp.link, &inner);
    EXPECT_FALSE(inner.Loading());
  }
  EXPECT_EQ(j, (std::vector<std::string>{"Loaded dtmJOV loading", "Loaded netJOV loading", "Loaded adqArqEmpresa loading",
                                         "Loaded Query loading", "Loaded dspArqEmpresa loading"}));
  EXPECT_FALSE(root->Loading());

  // Links that cannot be resolved.
  struct Other : Component {
    using Component::Component;
  };
  // "nada" names nothing, and netJOV has no child called Query. "outro" exists but is an Other,
  // not a Probe, so it gets the class error instead.
  for (const char* path : {"nada", "netJOV.Query", "outro"}) {
    auto module = MakeComponent<Probe>(j);
    // A fresh module for each path keeps names from the earlier form and from earlier iterations
    // out of the lookup.
    FormBuilder form(*module);
    (void)form.Add<Other>("outro");  // result dropped: found by its name below
    form.Link<Probe>(path, [](Probe*) {});
    try {
      form.Finish();
      ADD_FAILURE() << path;
    } catch (const ComponentError& e) {
      const std::string expected = std::string(path) == "outro"
                                       ? "A refer\xEAncia 'outro' n\xE3o \xE9 da classe esperada"
                                       : "Refer\xEAncia n\xE3o resolvida '" + std::string(path) + "'";
      EXPECT_EQ(e.what(), expected);
    }
  }
}

}  // namespace
}  // namespace platform::component
