#include "korax/documents/xml/Node.hpp"

#include <cassert>
#include <new>

namespace XML {

// Constant-initialised, so it exists before any other static object of the
// library is built and links to itself from the start.
constinit NullNodeType NullNode;

std::string NoConversion(const std::string& text) { return text; }

// The empty text of every node that has none: built on first use in
// storage of its own and never destroyed, so that nodes destroyed at exit
// can still answer, and holding no allocation (an empty text is kept inside
// the string), so that unloading the library loses nothing. (A constinit
// string would do the same, but clang 14 cannot build libstdc++'s string in
// a constant expression.)
const std::string& _Node::EmptyText() {
    alignas(std::string) static unsigned char storage[sizeof(std::string)];
    static const std::string* const empty = new (storage) std::string();
    return *empty;
}

_Node::~_Node() {
    if (IsNull()) return;
    if (parent_->IsNull() && previous_->IsNull()) {
        // A loose head owns what is chained after it.
        _Node* chain = next_;
        if (!chain->IsNull()) chain->previous_ = &NullNode;
        next_ = &NullNode;
        DestroyChain(chain);
    } else {
        Unlink();
    }
    DestroyChildren();
}

void _Node::DestroyChain(_Node* first) {
    while (!first->IsNull()) {
        _Node* node = first;
        first = node->next_;
        if (!first->IsNull()) first->previous_ = &NullNode;
        node->next_ = &NullNode;
        node->parent_ = &NullNode;
        delete node;
    }
}

void _Node::DestroyChildren() {
    // The pending nodes form one loose chain. Before a node is deleted its
    // children are spliced into the chain in its place, so no destructor
    // ever meets a child and the depth of the tree costs no stack.
    _Node* pending = firstChild_;
    firstChild_ = lastChild_ = &NullNode;
    while (!pending->IsNull()) {
        _Node* node = pending;
        pending = node->next_;
        if (!node->firstChild_->IsNull()) {
            node->lastChild_->next_ = pending;
            pending = node->firstChild_;
            node->firstChild_ = node->lastChild_ = &NullNode;
        }
        node->parent_ = node->next_ = node->previous_ = &NullNode;
        delete node;
    }
}

void _Node::Unlink() {
    if (IsNull()) return;
    _Node* parent = parent_;
    if (!parent->IsNull()) {
        if (parent->firstChild_ == this) parent->firstChild_ = next_;
        if (parent->lastChild_ == this) parent->lastChild_ = previous_;
        if (_Node** slot = parent->AttributeSlot(); slot && *slot == this) *slot = next_;
    }
    if (!previous_->IsNull()) previous_->next_ = next_;
    if (!next_->IsNull()) next_->previous_ = previous_;
    parent_ = previous_ = next_ = &NullNode;
}

void _Node::AppendChildren(std::unique_ptr<_Node> node) {
    if (!node || node->IsNull() || IsNull()) return;
    _Node* first = node.release();
    // A node handed over by unique_ptr is loose; one that is not is taken
    // out of where it is so that it has exactly one owner.
    if (!first->parent_->IsNull() || !first->previous_->IsNull()) {
        // Keep its followers where they are: only the node itself moves.
        first->Unlink();
    }
    _Node* last = first;
    for (_Node* n = first;; n = n->next_) {
        n->parent_ = this;
        last = n;
        if (n->next_->IsNull()) break;
    }
    if (lastChild_->IsNull()) {
        firstChild_ = first;
    } else {
        lastChild_->next_ = first;
        first->previous_ = lastChild_;
    }
    lastChild_ = last;
}

void _Node::AppendToChain(std::unique_ptr<_Node> node) {
    if (!node || node->IsNull() || IsNull()) return;
    _Node* first = node.release();
    if (!first->parent_->IsNull() || !first->previous_->IsNull()) first->Unlink();
    _Node* last = this;
    while (!last->next_->IsNull()) last = last->next_;
    last->next_ = first;
    first->previous_ = last;
    for (_Node* n = first; !n->IsNull(); n = n->next_) n->parent_ = parent_;
    if (!parent_->IsNull() && parent_->lastChild_ == last) {
        // Only reached when this chain is the parent's child list.
        while (!last->next_->IsNull()) last = last->next_;
        parent_->lastChild_ = last;
    }
}

std::unique_ptr<_Node> _Node::TakeOutOfContainer() {
    if (IsNull() || (parent_->IsNull() && previous_->IsNull())) return nullptr;
    Unlink();
    return std::unique_ptr<_Node>(this);
}

std::unique_ptr<_Node> _Node::TakeFirstChild() {
    _Node* child = firstChild_;
    if (child->IsNull()) return nullptr;
    child->Unlink();
    return std::unique_ptr<_Node>(child);
}

void _Node::MoveLinksTo(_Node& target) {
    assert(!IsNull() && target.firstChild_->IsNull());
    assert(parent_->IsNull() && previous_->IsNull());
    target.next_ = next_;
    if (!next_->IsNull()) next_->previous_ = &target;
    next_ = &NullNode;
    target.firstChild_ = firstChild_;
    target.lastChild_ = lastChild_;
    for (_Node* c = firstChild_; !c->IsNull(); c = c->next_) c->parent_ = &target;
    firstChild_ = lastChild_ = &NullNode;
}

int _Node::Type() const { return NullKind; }
const std::string& _Node::Name() const { return EmptyText(); }
const std::string& _Node::Value() const { return EmptyText(); }
_Node* _Node::GetAttribute(std::string_view) const { return &NullNode; }
_Node* _Node::FirstAttribute() const { return &NullNode; }
std::unique_ptr<_Node> _Node::Clone() { return nullptr; }
std::string _Node::ToString(TextConverter) const { return {}; }
bool _Node::IsEmpty() const { return firstChild_->IsNull(); }
void _Node::Append(std::unique_ptr<_Node> node) { AppendChildren(std::move(node)); }

_Node* _Node::Root() const {
    const _Node* node = this;
    while (!node->parent_->IsNull()) node = node->parent_;
    return const_cast<_Node*>(node);
}

std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

namespace {

[[nodiscard]] bool IsElement(const _Node& node) { return node.Type() == _Node::ElementKind; }

// The nodes a run of like elements passes over.
[[nodiscard]] bool IsMarkupOnly(const _Node& node) {
    return node.Type() == _Node::CommentKind || node.Type() == _Node::ProcessingInstructionKind;
}

}  // namespace

_Node* _Node::Child(std::string_view path) const {
    const _Node* node = this;
    for (;;) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = LocalName(path.substr(0, slash));
        const _Node* found = &NullNode;
        for (const _Node* c = node->firstChild_; !c->IsNull(); c = c->next_) {
            if (IsElement(*c) && LocalName(c->Name()) == segment) {
                found = c;
                break;
            }
        }
        if (found->IsNull() || slash == std::string_view::npos)
            return const_cast<_Node*>(found);
        node = found;
        path.remove_prefix(slash + 1);
    }
}

_Node* _Node::Sibling(int n) const {
    const bool element = IsElement(*this);
    const std::string_view name = element ? LocalName(Name()) : std::string_view(Name());
    const _Node* node = this;
    const auto step = [&](bool forward) {
        do node = forward ? node->next_ : node->previous_;
        while (element && !node->IsNull() && IsMarkupOnly(*node));
        if (node->IsNull()) return false;
        if (element) return IsElement(*node) && LocalName(node->Name()) == name;
        return node->Name() == name;
    };
    for (; n > 0; --n)
        if (!step(true)) return &NullNode;
    for (; n < 0; ++n)
        if (!step(false)) return &NullNode;
    return const_cast<_Node*>(node);
}

_Node* _Node::NextSameName() const {
    const std::string_view name = LocalName(Name());
    for (const _Node* node = next_; !node->IsNull(); node = node->next_)
        if (IsElement(*node) && LocalName(node->Name()) == name) return const_cast<_Node*>(node);
    return &NullNode;
}

void NullNodeType::Append(std::unique_ptr<_Node>) {}
std::unique_ptr<_Node> NullNodeType::Clone() { return nullptr; }

void AppendClone(_Node& parent, _Node& node) { parent.Append(node.Clone()); }

_Node* Find(const _Node& node, std::initializer_list<std::string_view> paths) {
    for (std::string_view path : paths) {
        _Node* found = node.Child(path);
        if (!found->IsNull()) return found;
    }
    return &NullNode;
}

}  // namespace XML
